// Opening links with the desktop's URI opener. Only http, https and mailto links are opened
// ("www." text becomes "http://..."); anything else (file paths, other schemes, text with
// blanks or control characters) is refused. The link goes to the opener as one argument,
// without a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The link as it would be opened, or "" when it is refused.
std::string NormalizeLink(const std::string& Link);
// Opens the link; false when it is refused or the opener could not be started.
bool ShellOpenLink(const std::string& Link);

// The opener (default: "xdg-open" with the URI as its only argument through StartProcess).
using TLinkOpener = std::function<bool(const std::string& Uri)>;
TLinkOpener SetLinkOpener(TLinkOpener Opener);

// Records the links instead of opening them while it lives (tests).
class TLinkRecorder {
 public:
  TLinkRecorder();
  ~TLinkRecorder();
  TLinkRecorder(const TLinkRecorder&) = delete;
  TLinkRecorder& operator=(const TLinkRecorder&) = delete;
  std::vector<std::string> Opened;

 private:
  TLinkOpener Previous_;
};
