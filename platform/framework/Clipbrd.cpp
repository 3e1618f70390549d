// The clipboard service and the registry of format names.
#include "platform/framework/Clipbrd.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<std::string>& Names() {
  static std::vector<std::string> N;
  return N;
}

TClipboardHooks& Hooks() {
  static TClipboardHooks H;
  return H;
}

}  // namespace

UINT RegisterClipboardFormat(const std::string& Name) {
  if (Name.empty()) return 0;
  auto& N = Names();
  for (size_t I = 0; I < N.size(); ++I)
    if (SameText(N[I], Name)) return static_cast<UINT>(0xC000 + I);
  N.push_back(Name);
  return static_cast<UINT>(0xC000 + N.size() - 1);
}

std::string GetClipboardFormatName(UINT Format) {
  auto& N = Names();
  if (Format < 0xC000 || Format - 0xC000 >= N.size()) return "";
  return N[Format - 0xC000];
}

UINT CF_RTF() { return RegisterClipboardFormat("Rich Text Format"); }

void SetClipboardHooks(TClipboardHooks H) { Hooks() = std::move(H); }

void TClipboard::Open() {
  if (OpenCount_++ == 0) Emptied_ = false;
}

void TClipboard::Close() {
  if (OpenCount_ == 0) return;
  if (--OpenCount_ == 0) Published();
}

void TClipboard::Published() {
  if (!Dirty_) return;
  Dirty_ = false;
  if (Hooks().Publish) Hooks().Publish(Data_);
}

void TClipboard::Adding() {
  if (OpenCount_ > 0 && !Emptied_) {
    Data_.clear();
    Emptied_ = true;
  }
}

void TClipboard::Clear() {
  Open();
  Data_.clear();
  Emptied_ = true;
  Dirty_ = true;
  Close();
}

void TClipboard::Refresh() {
  if (OpenCount_ > 0 || !Hooks().Fetch) return;
  TClipboardData D;
  if (Hooks().Fetch(D)) Data_ = std::move(D);
}

bool TClipboard::HasFormat(UINT Format) {
  Refresh();
  if (Format == CF_UNICODETEXT) Format = CF_TEXT;
  return Data_.count(Format) != 0;
}

std::vector<UINT> TClipboard::GetFormats() {
  Refresh();
  std::vector<UINT> R;
  for (auto& [K, V] : Data_) R.push_back(K);
  return R;
}

void TClipboard::SetBuffer(UINT Format, const void* Buffer, size_t Size) {
  Open();
  Adding();
  Data_[Format] = std::string(static_cast<const char*>(Buffer), Size);
  Dirty_ = true;
  Close();
}

std::string TClipboard::GetData(UINT Format) {
  Refresh();
  auto It = Data_.find(Format);
  return It == Data_.end() ? std::string() : It->second;
}

size_t TClipboard::GetBuffer(UINT Format, void* Buffer, size_t Size) {
  std::string D = GetData(Format);
  if (Buffer && Size) std::memcpy(Buffer, D.data(), std::min(Size, D.size()));
  return D.size();
}

std::string TClipboard::GetAsText() {
  std::string T = GetData(CF_TEXT);
  size_t Z = T.find('\0');
  if (Z != std::string::npos) T.resize(Z);
  return T;
}

void TClipboard::SetAsText(const std::string& Value) { SetBuffer(CF_TEXT, Value.data(), Value.size()); }

TClipboard* Clipboard() {
  static TClipboard C;
  return &C;
}

void ResetClipboard() {
  // Also closes a copy a failed test left open.
  *Clipboard() = TClipboard();
}
