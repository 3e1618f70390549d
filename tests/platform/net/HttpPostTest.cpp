/*
 * Checks the form-posting client against a real socket on the loopback interface. A test starts a
 * TinyServer with a canned reply, points a request at its port, posts, and then compares the
 * returned result with what the server recorded. The server runs in its own thread and takes a
 * single connection, so a second post needs a second TinyServer. Form encoding, URL building and
 * the rejection of bad server names are checked without a server.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/net/HttpPost.h"

namespace {

// A one-request HTTP server on 127.0.0.1 with an ephemeral port. It records the request and
// answers with Reply (or not at all when Reply is empty, to let the client time out).
class TinyServer {
 public:
  // Binding and listening happen before the thread starts, so a client may connect as soon as the
  // constructor returns; the connection waits in the backlog until Serve accepts it.
  explicit TinyServer(std::string Reply) : reply_(std::move(Reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    addr.sin_port = 0;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TinyServer() {
    // Join comes before close because Serve still polls and accepts on the listener. Its polls
    // give up after 10 seconds, so the join ends even if no client came.
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }
  // Valid once the client call has returned.
  const std::string& Head() const { return head_; }
  const std::string& Body() const { return body_; }

 private:
  // Stores head_ and body_ before it answers, so a client that has received the reply finds the
  // record complete.
  void Serve() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return;  // the test never connected
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string data;
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    char buf[4096];
    // Ends when the announced body is in, after 10 seconds of silence, or when the client closes;
    // what arrived until then is kept.
    for (;;) {
      pollfd c{fd, POLLIN, 0};
      if (::poll(&c, 1, 10000) != 1) break;
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      // Searches all the data so far, not just the last read, so a blank line split between two
      // reads is found.
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        head_ = data.substr(0, headEnd);
        size_t cl = head_.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". Without that header the request counts as having
        // no body.
        wanted = cl == std::string::npos ? 0 : std::stoul(head_.substr(cl + 16));
      }
      // 4 is the length of the blank line's "\r\n\r\n": with headEnd at 100 and 3 body bytes
      // wanted, reading stops at 107 bytes.
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted) break;
    }
    if (headEnd != std::string::npos) body_ = data.substr(headEnd + 4);
    if (!reply_.empty()) {
      // MSG_NOSIGNAL turns a send to a client that has already hung up into an error instead of a
      // SIGPIPE that would end the test program.
      ssize_t w = ::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      (void)w;
    } else {
      // A close by the client makes the socket readable, so this wait lasts about as long as the
      // client's own timeout.
      pollfd c{fd, POLLIN, 0};
      ::poll(&c, 1, 10000);  // wait until the client gives up and closes
    }
    ::close(fd);
  }

  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string head_;
  std::string body_;
};

// Content-Length counts bytes, so the body may hold control characters or invalid UTF-8.
std::string Reply(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

class HttpPost : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(v);
  }
};

}  // namespace

TEST_F(HttpPost, FormEncodingKeepsOrderAndEscapesEverythingButSafeCharacters) {
  EXPECT_EQ(EncodeFormFields({}), "");
  EXPECT_EQ(EncodeFormFields({{"a", "x y"}, {"b", "1&2"}}), "a=x+y&b=1%262");
  EXPECT_EQ(EncodeFormFields({{"empty", ""}, {"z", "last"}}), "empty=&z=last");
  // ü is two bytes in UTF-8 and becomes two escapes, %C3%BC; the tilde is escaped while *-._ stay
  // as they are.
  EXPECT_EQ(EncodeFormFields({{"n a=me", "%+=\r\nü*-._~"}}), "n+a%3Dme=%25%2B%3D%0D%0A%C3%BC*-._%7E");
}

TEST_F(HttpPost, PostsFieldsToLocalServerAndReadsReply) {
  // The bytes 01 and FF check that the response comes back raw, without any conversion of text.
  TinyServer server(Reply(200, "thanks\x01\xff"));
  THttpPostRequest request;
  request.Server = "127.0.0.1";
  request.Port = server.Port();
  // Given without a leading slash; the request line checked below has one.
  request.Path = "report/post.php";
  request.Agent = "TWebPost";
  request.TimeOutMs = 5000;
  request.Fields = {{"COMMENT", "abc\r\n"}, {"EMAIL", "a.b@c.de"}, {"VERSION", "4.0.1 & more"}, {"EMPTY", ""}};
  THttpPostResult result = HttpPostForm(request);
  EXPECT_TRUE(result.Success) << result.ErrorText;
  EXPECT_EQ(result.Status, 200);
  EXPECT_EQ(result.Response, "thanks\x01\xff");

  std::string head = server.Head();
  // rfind with position 0 matches at the start of the text only, so this is a prefix test.
  EXPECT_EQ(head.rfind("POST /report/post.php HTTP/1.1\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("\r\nContent-Type: application/x-www-form-urlencoded"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: TWebPost"), std::string::npos) << head;
  EXPECT_EQ(server.Body(), "COMMENT=abc%0D%0A&EMAIL=a.b%40c.de&VERSION=4.0.1+%26+more&EMPTY=");
}

// The reply is read up to a limit: a server that floods stops the transfer, which fails with a
// reason, and nothing of the reply is kept.
TEST_F(HttpPost, TheReplyIsReadUpToALimit) {
  // The limit itself is still accepted; one byte more fails.
  struct { size_t Size; bool Read; } cases[] = {{MaxHttpReplySize, true}, {MaxHttpReplySize + 1, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Size);
    TinyServer server(Reply(200, std::string(c.Size, 'r')));
    THttpPostRequest request;
    request.Server = "127.0.0.1";
    request.Port = server.Port();
    request.TimeOutMs = 5000;
    THttpPostResult result = HttpPostForm(request);
    EXPECT_EQ(result.Success, c.Read) << result.ErrorText;
    EXPECT_EQ(result.Response.size(), c.Read ? c.Size : 0u);
    if (!c.Read) {
      EXPECT_EQ(result.ErrorText, "The server's reply is larger than " + std::to_string(MaxHttpReplySize) + " bytes");
    }
  }
}

TEST_F(HttpPost, FailuresAreReportedWithText) {
  {  // the server answers with an error status: the body is still there
    TinyServer server(Reply(500, "broken"));
    THttpPostRequest request;
    request.Server = "127.0.0.1";
    request.Port = server.Port();
    THttpPostResult result = HttpPostForm(request);
    EXPECT_FALSE(result.Success);
    // For an HTTP error the code is the status itself.
    EXPECT_EQ(result.ErrorCode, 500);
    EXPECT_EQ(result.Response, "broken");
    EXPECT_NE(result.ErrorText.find("500"), std::string::npos);
    EXPECT_EQ(server.Body(), "");  // no fields: an empty body is still posted
  }
  {  // the server never answers
    TinyServer server("");
    THttpPostRequest request;
    request.Server = "127.0.0.1";
    request.Port = server.Port();
    request.TimeOutMs = 300;
    THttpPostResult result = HttpPostForm(request);
    EXPECT_FALSE(result.Success);
    // The first letter is left out so that "Timed out" and "timed out" both match.
    EXPECT_NE(result.ErrorText.find("imed out"), std::string::npos) << result.ErrorText;
  }
  {  // nobody listens on the port
    // Binding and closing again yields a port number that was free a moment ago, so the connection
    // finds no listener.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    THttpPostRequest request;
    request.Server = "127.0.0.1";
    request.Port = ntohs(addr.sin_port);
    THttpPostResult result = HttpPostForm(request);
    EXPECT_FALSE(result.Success);
    EXPECT_NE(result.ErrorCode, 0);
    EXPECT_FALSE(result.ErrorText.empty());
  }
  {  // https to a server that speaks plain HTTP fails instead of sending the form in clear
    // The TLS handshake holds no end of an HTTP header, so the server reads on until the client
    // gives up; TimeOutMs keeps that to about a second.
    TinyServer server(Reply(200, "plain"));
    THttpPostRequest request;
    request.Server = "127.0.0.1";
    request.Port = server.Port();
    request.Secure = true;
    request.TimeOutMs = 1000;
    request.Fields = {{"k", "v"}};
    THttpPostResult result = HttpPostForm(request);
    EXPECT_FALSE(result.Success);
    EXPECT_FALSE(result.ErrorText.empty());
    EXPECT_EQ(server.Body().find("k=v"), std::string::npos);
  }
  // Besides empty and blank names, these hold characters that would shift the parts of the URL:
  // "user@host" would turn "user" into a login name.
  for (const char* bad : {"", "   ", "host/path", "user@host", "a b", "h?x"}) {
    THttpPostRequest request;
    request.Server = bad;
    THttpPostResult result = HttpPostForm(request);
    EXPECT_FALSE(result.Success) << bad;
    EXPECT_NE(result.ErrorText.find("Invalid server name"), std::string::npos) << bad;
  }
}

TEST_F(HttpPost, BuildsTheURLFromServerPortAndPath) {
  THttpPostRequest r;
  r.Server = " example.org ";
  r.Path = "/a b/ü";
  // The blanks around the server are trimmed, and a space in the path becomes %20, not the plus
  // sign of form encoding.
  EXPECT_EQ(HttpPostURL(r), "http://example.org/a%20b/%C3%BC");
  r.Secure = true;
  r.Port = 8443;
  r.Path = "";
  // An empty path still gives the root slash.
  EXPECT_EQ(HttpPostURL(r), "https://example.org:8443/");
  r.Server = "::1";
  r.Port = 0;
  // Port 0 leaves the port out of the URL, and an IPv6 address gets brackets so its colons aren't
  // read as a port separator.
  EXPECT_EQ(HttpPostURL(r), "https://[::1]/");
}
