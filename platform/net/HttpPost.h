// An HTTP form post: named fields sent as application/x-www-form-urlencoded to a server and
// path, the reply read as bytes. Failures are returned, never raised.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct THttpFormField {
  std::string Name;
  std::string Value;
};

struct THttpPostRequest {
  std::string Server;  // host name or address (an IPv6 address without brackets is accepted)
  int Port = 0;        // 0: 80, or 443 when Secure
  std::string Path;    // path on the server; a missing leading "/" is added
  bool Secure = false; // https, with the server's certificate and host name verified
  std::string Proxy;   // proxy host; blank: none
  int ProxyPort = 0;   // 0: 8080
  std::string Agent;   // User-Agent text; empty: none sent
  int TimeOutMs = 0;   // connect and whole-transfer limit; 0 or less: DefaultHttpTimeOutMs
  std::vector<THttpFormField> Fields;  // sent in this order
};

constexpr int DefaultHttpTimeOutMs = 60000;
// The longest reply read; a longer one stops the transfer and fails.
constexpr size_t MaxHttpReplySize = size_t(1) << 20;

struct THttpPostResult {
  bool Success = false;   // the reply was read and its status is below 400
  long Status = 0;        // HTTP status of the reply, 0 when none arrived
  std::string Response;   // the reply body as received
  std::string ErrorText;  // why it failed
  int ErrorCode = 0;      // the transfer library's code, or the HTTP status
};

// The form body: each name and value percent-encoded (letters, digits and "*-._" kept, a
// blank as "+", every other byte as %XX), pairs joined by "&", in the fields' order.
std::string EncodeFormFields(const std::vector<THttpFormField>& Fields);

// The URL the request goes to, or empty when the server name cannot be used.
std::string HttpPostURL(const THttpPostRequest& Request);

THttpPostResult HttpPostForm(const THttpPostRequest& Request);
