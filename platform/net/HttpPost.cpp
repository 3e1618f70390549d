// The form post over libcurl. The body is encoded here, not by the library, so what goes out
// is exactly what EncodeFormFields says.
#include "platform/net/HttpPost.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/core/SysUtils.h"

namespace {

// Appends to Out rather than replacing it, so EncodeFormFields can build the whole body in one
// string. Works byte by byte: a UTF-8 "é" (C3 A9) becomes "%C3%A9", and "a b&c" becomes "a+b%26c".
// The bytes are read as unsigned so that c >> 4 stays within 0 to 15 as an index into Hex.
void PercentEncode(const std::string& Text, std::string& Out) {
  static const char Hex[] = "0123456789ABCDEF";
  for (unsigned char c : Text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      Out += static_cast<char>(c);
    } else if (c == ' ') {
      Out += '+';
    } else {
      Out += '%';
      Out += Hex[c >> 4];
      Out += Hex[c & 15];
    }
  }
}

// Host names, IPv4 and IPv6 addresses; nothing that could change the URL's meaning.
bool ValidHost(const std::string& Host) {
  if (Host.empty() || Host.size() > 253) return false;
  for (unsigned char c : Host)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c == ':'))
      return false;
  return true;
}

// A colon can only mean an IPv6 address here, because the port is passed separately. The brackets
// keep its colons apart from the port's: "::1" with port 8080 gives "[::1]:8080".
std::string HostPart(const std::string& Host) {
  return Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
}

// The reply as it arrives, up to a limit: a server that floods must not eat the memory. A short
// count stops the transfer. No exception may leave this function: libcurl is C.
struct TReply {
  // Refers to the caller's string, which must outlive the transfer; HttpPostForm binds it to
  // result.Response.
  std::string& Body;
  bool TooLarge = false;
};

size_t Collect(char* Data, size_t Size, size_t Count, void* User) noexcept {
  auto* R = static_cast<TReply*>(User);
  const size_t N = Size * Count;
  // Body never grows past the limit, so the subtraction cannot wrap below zero. A reply of exactly
  // MaxHttpReplySize bytes is still accepted.
  if (N > MaxHttpReplySize - R->Body.size()) {
    R->TooLarge = true;
    return 0;
  }
  try {
    R->Body.append(Data, N);
  } catch (...) {
    R->TooLarge = true;
    return 0;
  }
  return N;
}

// call_once makes threads that arrive together wait until the one initialization is done, so no
// handle is created before it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string EncodeFormFields(const std::vector<THttpFormField>& Fields) {
  std::string body;
  for (size_t i = 0; i < Fields.size(); ++i) {
    // The separator goes only between fields, so no fields give an empty body and two give
    // "a=1&b=2".
    if (i > 0) body += '&';
    PercentEncode(Fields[i].Name, body);
    body += '=';
    PercentEncode(Fields[i].Value, body);
  }
  return body;
}

// Returns an empty string for a bad host or port, which HttpPostForm takes as the error signal.
// Port 0 leaves the port out, so the scheme's default applies.
std::string HttpPostURL(const THttpPostRequest& Request) {
  std::string host = Trim(Request.Server);
  if (!ValidHost(host) || Request.Port < 0 || Request.Port > 65535) return std::string();
  std::string url = Request.Secure ? "https://" : "http://";
  url += HostPart(host);
  if (Request.Port > 0) url += ':' + std::to_string(Request.Port);
  std::string path = Request.Path;
  if (path.empty() || path[0] != '/') path.insert(0, 1, '/');
  // Blanks, control characters and bytes above 127 are not allowed in a URL as they stand.
  static const char Hex[] = "0123456789ABCDEF";
  // A '%' passes through unchanged, so a path that is already escaped is not escaped twice: "a b"
  // becomes "/a%20b", and "/a%20b" stays as it is. '?' also passes, so Path may carry a query.
  for (unsigned char c : path) {
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '|' || c == '}') {
      url += '%';
      url += Hex[c >> 4];
      url += Hex[c & 15];
    } else {
      url += static_cast<char>(c);
    }
  }
  return url;
}

THttpPostResult HttpPostForm(const THttpPostRequest& Request) {
  THttpPostResult result;
  std::string url = HttpPostURL(Request);
  if (url.empty()) {
    result.ErrorText = "Invalid server name \"" + Request.Server + "\"";
    result.ErrorCode = CURLE_URL_MALFORMAT;
    return result;
  }
  GlobalInit();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.ErrorText = "Cannot start an HTTP request";
    result.ErrorCode = CURLE_FAILED_INIT;
    return result;
  }
  CURL* h = curl.get();
  std::string body = EncodeFormFields(Request.Fields);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Zero or a negative value selects the default; libcurl itself would read a zero
  // CURLOPT_TIMEOUT_MS as no limit at all.
  long timeout = Request.TimeOutMs > 0 ? Request.TimeOutMs : DefaultHttpTimeOutMs;
  std::string proxy = Trim(Request.Proxy);

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // safe on worker threads
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // libcurl keeps only the pointer and does not copy the data, so body must stay alive and
  // unchanged until the transfer ends. The same holds for the header list.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (!Request.Agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, Request.Agent.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout);
  // This limit covers the whole transfer, connecting included, so the two timeouts do not add up.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!proxy.empty()) {
    if (!ValidHost(proxy)) {
      result.ErrorText = "Invalid proxy name \"" + Request.Proxy + "\"";
      result.ErrorCode = CURLE_URL_MALFORMAT;
      return result;
    }
    std::string p = "http://" + HostPart(proxy) + ":" + std::to_string(Request.ProxyPort > 0 ? Request.ProxyPort : 8080);
    // p may go out of scope after this call, because libcurl copies string options other than the
    // post data.
    curl_easy_setopt(h, CURLOPT_PROXY, p.c_str());
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
  TReply reply{result.Response};
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

  CURLcode code = curl_easy_perform(h);
  // libcurl writes a long through this pointer, so Status must have that type. It is 0 when no
  // response arrived.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.Status);
  // Tested before the curl code, because a stopped Collect also makes curl_easy_perform fail, with
  // a less helpful message. The partial body is dropped.
  if (reply.TooLarge) {
    result.ErrorCode = CURLE_WRITE_ERROR;
    result.ErrorText = "The server's reply is larger than " + std::to_string(MaxHttpReplySize) + " bytes";
    result.Response.clear();
    return result;
  }
  if (code != CURLE_OK) {
    result.ErrorCode = code;
    // The buffer starts zeroed, so an empty first byte means libcurl left no detail and the
    // generic text for the code is used.
    result.ErrorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    while (!result.ErrorText.empty() && result.ErrorText.back() == '\n') result.ErrorText.pop_back();
    return result;
  }
  // libcurl counts a 404 or 500 as a completed transfer, so the status needs its own test.
  // ErrorCode then holds the HTTP status instead of a curl code, and Response keeps the server's
  // error page.
  if (result.Status >= 400) {
    result.ErrorCode = static_cast<int>(result.Status);
    result.ErrorText = "The server answered with HTTP status " + std::to_string(result.Status);
    return result;
  }
  result.Success = true;
  return result;
}
