// Link opening through the desktop's URI opener.
#include "platform/framework/Shell.h"


#include "platform/core/Process.h"

namespace {

TLinkOpener& Opener() {
  static TLinkOpener O;
  return O;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// A header name of a mail link as the mail client reads it: percent escapes decoded, any case.
std::string HeaderName(const std::string& S) {
  std::string R;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '%' && I + 2 < S.size() && HexDigit(S[I + 1]) >= 0 && HexDigit(S[I + 2]) >= 0) {
      R += static_cast<char>(HexDigit(S[I + 1]) * 16 + HexDigit(S[I + 2]));
      I += 2;
    } else {
      R += S[I];
    }
  }
  return LowerCase(R);
}

// A mail link with its address and only the headers that compose a message: subject, body, cc
// and bcc. Anything else (attach, attachment, to, ...) could make the mail client send the
// user's files or write to someone the link does not show.
std::string MailLink(const std::string& L) {
  const size_t Q = L.find('?');
  std::string R = L.substr(0, Q);
  if (Q == std::string::npos) return R;
  std::string Kept;
  size_t I = Q + 1;
  while (I <= L.size()) {
    size_t E = L.find('&', I);
    if (E == std::string::npos) E = L.size();
    const std::string Field = L.substr(I, E - I);
    const size_t Eq = Field.find('=');
    if (Eq != std::string::npos) {
      const std::string Name = HeaderName(Field.substr(0, Eq));
      if (Name == "subject" || Name == "body" || Name == "cc" || Name == "bcc") Kept += (Kept.empty() ? "" : "&") + Field;
    }
    I = E + 1;
  }
  return Kept.empty() ? R : R + "?" + Kept;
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
  if (StartsText("www.", L)) L = "http://" + L;
  size_t Rest;
  if (StartsText("http://", L)) Rest = 7;
  else if (StartsText("https://", L)) Rest = 8;
  else if (StartsText("mailto:", L)) Rest = 7;
  else return "";
  if (L.size() <= Rest) return "";
  if (Rest == 7 && StartsText("mailto:", L)) return MailLink(L);
  // A web link needs a host.
  if (Rest != 7 || !StartsText("mailto:", L)) {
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
