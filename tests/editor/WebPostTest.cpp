/*
 * Posts forms with TWebPost to a small server on the loopback interface and compares what arrives
 * with what was set. A test builds a LocalServer, whose constructor opens a port and starts a
 * thread, gives that port to the post, and calls Post(). Wait() then joins the thread, and only
 * after that may the test read the request line, headers and body. Failures travel the other way,
 * through OnError into an ErrorLog that keeps the text and code in order.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "editor/WebPost.h"

namespace {

// A one-request HTTP server on 127.0.0.1 with an ephemeral port; keeps what it received.
class LocalServer {
 public:
  // Listens before the thread starts, so a client can connect as soon as the constructor returns:
  // the kernel queues the connection until accept() takes it. Binding to port 0 lets the kernel
  // pick a free port, and getsockname() tells which one it was.
  explicit LocalServer(std::string status = "200 OK", std::string reply = "thanks")
      : status_(std::move(status)), reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0) ADD_FAILURE();
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    Port = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // If no client ever connected, the thread is still blocked in accept(). shutdown() makes that
  // call fail, which ends Serve(); without it join() would hang. After Wait() the thread is no
  // longer joinable and the join is skipped.
  ~LocalServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  // Waits until the request was served.
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

  int Port = 0;
  // Filled by the server thread without a lock, so read them only after Wait().
  std::string RequestLine, Headers, Body;

  // Ignores the case of the name. Lowering keeps the length, so a position found in the lowered
  // copy also fits Headers, from which the value is cut with its case intact. The CRLF in the key
  // ties the name to the start of a line: "Type" does not match inside "Content-Type".
  std::string Header(const std::string& name) const {
    std::string lower = ToLower(Headers), key = "\r\n" + ToLower(name) + ":";
    size_t at = lower.find(key);
    if (at == std::string::npos) return "(absent)";
    size_t from = at + key.size(), to = Headers.find("\r\n", from);
    std::string v = Headers.substr(from, to - from);
    return v.substr(v.find_first_not_of(' '));
  }

 private:
  static std::string ToLower(std::string s) {
    // std::tolower() needs a value in the range of unsigned char; a plain char above 0x7F may be
    // negative.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  void Serve() {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    std::string data;
    char buf[4096];
    size_t headerEnd = std::string::npos;
    // TCP may deliver the request in pieces, so reading goes on until the blank line after the
    // headers has arrived or the client stops sending.
    while (headerEnd == std::string::npos) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      headerEnd = data.find("\r\n\r\n");
    }
    if (headerEnd != std::string::npos) {
      RequestLine = data.substr(0, data.find("\r\n"));
      // Begins at the CRLF that ends the request line and gets a CRLF added at the end, so the
      // first and last headers are delimited like the others, as Header() requires.
      Headers = data.substr(RequestLine.size(), headerEnd - RequestLine.size()) + "\r\n";
      size_t length = std::stoul(Header("Content-Length") == "(absent)" ? "0" : Header("Content-Length"));
      // The last read may already hold some of the body. For "k=v" with a Content-Length of 3 that
      // came along with the headers, the loop below has nothing left to read.
      Body = data.substr(headerEnd + 4);
      while (Body.size() < length) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        Body.append(buf, static_cast<size_t>(n));
      }
    }
    // A client that did not wait for the answer may be gone by now; MSG_NOSIGNAL keeps the send
    // from raising SIGPIPE, which would end the test program.
    std::string answer = "HTTP/1.1 " + status_ + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                         std::to_string(reply_.size()) + "\r\nConnection: close\r\n\r\n" + reply_;
    ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(c);
  }

  int fd_ = -1;
  std::string status_, reply_;
  std::thread thread_;
};

// Requests to the local server must not be sent through a proxy the environment names.
class NoProxyEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
  }
};
// Initialised for its side effect: the environment is registered before main() runs the tests, and
// GoogleTest takes ownership of the object.
const auto* const noProxy = ::testing::AddGlobalTestEnvironment(new NoProxyEnvironment);

// The handler captures this, so a log must outlive the posts that use it; the tests declare it
// first.
struct ErrorLog {
  std::vector<std::pair<AnsiString, Integer>> Errors;
  TWebPostError Handler() {
    return [this](TObject*, const AnsiString& Text, Integer Code) { Errors.emplace_back(Text, Code); };
  }
};

void AddField(TWebPost& post, const AnsiString& name, const AnsiString& value) {
  TWebPostItem* item = post.GetItems()->Add();
  item->SetName(name);
  item->SetValue(value);
}

}  // namespace

TEST(WebPost, Defaults) {
  TWebPost post;
  EXPECT_EQ(post.GetAgent(), "WebPost");
  EXPECT_EQ(post.GetPort(), 0);
  EXPECT_FALSE(post.GetSecure());
  EXPECT_TRUE(post.GetWaitResponse());
  EXPECT_EQ(post.GetTimeOut(), 0);
  EXPECT_EQ(post.GetVersion(), "1.0.3.0");
  post.SetVersion("9.9.9.9");
  EXPECT_EQ(post.GetVersion(), "1.0.3.0");
  EXPECT_EQ(post.GetItems()->GetOwner(), &post);
  EXPECT_EQ(post.GetItems()->GetCount(), 0);
}

// SetItems() copies the items themselves: a later change in the source does not show in the
// target. Index 2 is one past the last of two items.
TEST(WebPost, ItemsAreCopiedOnAssignment) {
  TWebPost a, b;
  AddField(a, "one", "1");
  AddField(a, "two", "2");
  b.SetItems(a.GetItems());
  a.GetItems()->GetItem(0)->SetValue("changed");
  ASSERT_EQ(b.GetItems()->GetCount(), 2);
  EXPECT_EQ(b.GetItems()->GetItem(0)->GetValue(), "1");
  EXPECT_EQ(b.GetItems()->GetItem(1)->GetName(), "two");
  EXPECT_THROW(b.GetItems()->GetItem(2), EListError);
}

TEST(WebPost, ServerReceivesEncodedFieldsInOrder) {
  LocalServer server("200 OK", "logged\r\nid=42");
  TWebPost post;
  post.SetServer("127.0.0.1");
  post.SetPort(server.Port);
  post.SetAction("/cgi-bin/errorlog.cgi");
  post.SetTimeOut(10000);
  AddField(post, "a", "x y");
  AddField(post, "b", "1&2");               // must not turn into a field of its own
  AddField(post, "empty", "");
  AddField(post, "na me", "\xC3\xBC\r\n%+=");
  AddField(post, "a", "again");             // repeated names and their order are kept
  EXPECT_TRUE(post.Post());
  server.Wait();
  EXPECT_EQ(server.RequestLine, "POST /cgi-bin/errorlog.cgi HTTP/1.1");
  EXPECT_EQ(server.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(server.Header("User-Agent"), "TWebPost");
  // A blank becomes "+", and reserved or non-ASCII bytes become %XX byte by byte: the UTF-8 pair
  // C3 BC gives %C3%BC, CR LF gives %0D%0A. Names are encoded like values, and an empty value
  // keeps its "=".
  EXPECT_EQ(server.Body, "a=x+y&b=1%262&empty=&na+me=%C3%BC%0D%0A%25%2B%3D&a=again");
  EXPECT_EQ(post.FormBody(), server.Body);
  EXPECT_EQ(post.Response, "logged\r\nid=42");
}

TEST(WebPost, NoItemsStillPosts) {
  LocalServer server;
  TWebPost post;
  post.SetServer("127.0.0.1");
  post.SetPort(server.Port);
  post.SetAction("errorlog.cgi");   // a leading "/" is added
  EXPECT_TRUE(post.Post());
  server.Wait();
  EXPECT_EQ(server.RequestLine, "POST /errorlog.cgi HTTP/1.1");
  EXPECT_EQ(server.Body, "");
}

// A false result is not proof of failure: without waiting, the form still arrives but no response
// is kept.
TEST(WebPost, WithoutWaitingTheResultIsFalse) {
  LocalServer server;
  TWebPost post;
  post.SetServer("127.0.0.1");
  post.SetPort(server.Port);
  post.SetWaitResponse(false);
  AddField(post, "k", "v");
  EXPECT_FALSE(post.Post());
  server.Wait();
  EXPECT_EQ(server.Body, "k=v");
  EXPECT_EQ(post.Response, "");
}

TEST(WebPost, BlankProxyIsNoProxyAndAProxyGetsTheWholeURL) {
  {
    LocalServer server;
    TWebPost post;
    post.SetServer("127.0.0.1");
    post.SetPort(server.Port);
    post.SetProxy("   ");
    post.SetAction("/p");
    EXPECT_TRUE(post.Post());
    server.Wait();
    EXPECT_EQ(server.RequestLine, "POST /p HTTP/1.1");
  }
  {
    LocalServer proxy;
    TWebPost post;
    // This name needs no lookup here, since the connection goes to the proxy address; it shows up
    // only in the request line.
    post.SetServer("reports.example");
    post.SetProxy("127.0.0.1");
    post.SetPort(proxy.Port);   // the one port serves the server and the proxy
    post.SetAction("/p");
    EXPECT_TRUE(post.Post());
    proxy.Wait();
    EXPECT_EQ(proxy.RequestLine, "POST http://reports.example:" + std::to_string(proxy.Port) + "/p HTTP/1.1");
  }
}

TEST(WebPost, FailuresGoToOnErrorAndReturnFalse) {
  ErrorLog log;
  {
    LocalServer server("500 Internal Server Error", "broken");
    TWebPost post;
    post.OnError = log.Handler();
    post.SetServer("127.0.0.1");
    post.SetPort(server.Port);
    EXPECT_FALSE(post.Post());   // the server did not take the form
    server.Wait();
  }
  // Stops the test if the entry is absent, because the next line indexes it. The same log serves
  // both halves, so the second failure brings the count to two.
  ASSERT_EQ(log.Errors.size(), 1u);
  EXPECT_EQ(log.Errors[0].second, 500);

  // Nothing listens on a port whose server has gone.
  int closedPort;
  { LocalServer gone; closedPort = gone.Port; }
  TWebPost post;
  post.OnError = log.Handler();
  post.SetServer("127.0.0.1");
  post.SetPort(closedPort);
  post.SetTimeOut(5000);
  EXPECT_FALSE(post.Post());
  ASSERT_EQ(log.Errors.size(), 2u);
  EXPECT_NE(log.Errors[1].first, "");
  EXPECT_NE(log.Errors[1].second, 0);
}

// The server reads on for a blank line while the client waits for a handshake answer; the timeout
// breaks that standstill, and the failure is reported once.
TEST(WebPost, SecurePostDoesNotFallBackToPlainText) {
  LocalServer server;   // speaks plain HTTP only
  ErrorLog log;
  TWebPost post;
  post.OnError = log.Handler();
  post.SetServer("127.0.0.1");
  post.SetPort(server.Port);
  post.SetSecure(true);
  post.SetTimeOut(2000);
  AddField(post, "secret", "x");
  EXPECT_FALSE(post.Post());
  server.Wait();
  EXPECT_EQ(server.Body.find("secret"), std::string::npos);
  EXPECT_EQ(log.Errors.size(), 1u);
}
