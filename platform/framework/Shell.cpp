// Link opening through the desktop's URI opener.
#include "platform/framework/Shell.h"

#include <strings.h>

#include <cstring>

#include "platform/core/Process.h"

namespace {

bool StartsNoCase(const std::string& S, const char* P) { return strncasecmp(S.c_str(), P, strlen(P)) == 0; }

TLinkOpener& Opener() {
  static TLinkOpener O;
  return O;
}

}  // namespace

std::string NormalizeLink(const std::string& Link) {
  std::string L = Link;
  // Surrounding blanks are not part of a link; blanks or control characters inside are refused.
  size_t B = L.find_first_not_of(" \t");
  size_t E = L.find_last_not_of(" \t");
  if (B == std::string::npos) return "";
  L = L.substr(B, E - B + 1);
  for (unsigned char C : L)
    if (C <= 0x20 || C == 0x7F) return "";
  if (StartsNoCase(L, "www.")) L = "http://" + L;
  size_t Rest;
  if (StartsNoCase(L, "http://")) Rest = 7;
  else if (StartsNoCase(L, "https://")) Rest = 8;
  else if (StartsNoCase(L, "mailto:")) Rest = 7;
  else return "";
  if (L.size() <= Rest) return "";
  // A web link needs a host.
  if (Rest != 7 || !StartsNoCase(L, "mailto:")) {
    char C = L[Rest];
    if (C == '/' || C == '?' || C == '#' || C == ':' || C == '@') return "";
  }
  return L;
}

TLinkOpener SetLinkOpener(TLinkOpener O) {
  TLinkOpener Old = std::move(Opener());
  Opener() = std::move(O);
  return Old;
}

bool ShellOpenLink(const std::string& Link) {
  std::string Uri = NormalizeLink(Link);
  if (Uri.empty()) return false;
  if (Opener()) return Opener()(Uri);
  return StartProcess("xdg-open", {Uri});
}

TLinkRecorder::TLinkRecorder() {
  Previous_ = SetLinkOpener([this](const std::string& Uri) {
    Opened.push_back(Uri);
    return true;
  });
}

TLinkRecorder::~TLinkRecorder() { SetLinkOpener(std::move(Previous_)); }
