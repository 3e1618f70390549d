// The clipboard service and the registry of format names.
#include "platform/framework/Clipbrd.h"

#include <algorithm>
#include <cstring>

#include "platform/windows/Windows.h"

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

void SetClipboardHooks(TClipboardHooks H) {
  Hooks() = std::move(H);
  Clipboard()->OwnerChanged();
}

void ClipboardOwnerChanged() { Clipboard()->OwnerChanged(); }

uint64_t TClipboard::NewGeneration() {
  static uint64_t Last = 0;
  return ++Last;
}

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
  // The program's own copy is what the clipboard holds: nothing of another program's is read.
  Generation_ = NewGeneration();
  Known_ = true;
  Reading_ = false;
  Waiting_.clear();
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

void TClipboard::OwnerChanged() {
  Generation_ = NewGeneration();
  Known_ = false;
  Reading_ = false;
  // The pastes waiting for the content that was replaced get none.
  Waiting_.clear();
  Refresh();
}

// Starts reading another program's copy when nothing is known of the clipboard; never waits.
void TClipboard::Refresh() {
  if (OpenCount_ > 0 || Known_ || Reading_) return;
  if (!Hooks().Fetch) {
    Known_ = true;
    return;
  }
  const uint64_t Generation = Generation_;
  Reading_ = true;
  const bool Foreign = Hooks().Fetch(
      [Generation](bool Answered, TClipboardData D) { Clipboard()->Arrived(Generation, Answered, std::move(D)); });
  if (!Foreign) {
    // The program's own copy: Data_ holds it.
    Reading_ = false;
    Known_ = true;
  } else if (Reading_) {
    Data_.clear();
  }
}

void TClipboard::Arrived(uint64_t Generation, bool Answered, TClipboardData D) {
  if (Generation != Generation_ || !Reading_) return;
  Reading_ = false;
  Known_ = true;
  Data_ = Answered ? std::move(D) : TClipboardData{};
  if (!Answered) {
    Waiting_.clear();
    return;
  }
  if (Waiting_.empty()) return;
  // The pastes go on from the loop, not from inside the backend's answer.
  SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    Clipboard()->RunWaiting();
  });
}

void TClipboard::RunWaiting() {
  std::vector<TWaitingPaste> Due;
  Due.swap(Waiting_);
  for (TWaitingPaste& P : Due) {
    // The content changed since (another copy, unread): this paste's content is gone.
    if (P.Generation != Generation_ || !Known_) break;
    if (P.Watch->Gone()) continue;
    Delivering_ = true;
    try {
      P.Again();
    } catch (...) {
      Delivering_ = false;
      throw;
    }
    Delivering_ = false;
  }
}

bool TClipboard::ReadyFor(TComponent* Pasting, std::function<void()> Again) {
  // Another program's copy may have changed unseen: a paste reads it afresh, but not again the
  // one that has just come for it.
  if (!Delivering_ && !Reading_ && OpenCount_ == 0 && Hooks().Fetch) Known_ = false;
  Refresh();
  if (Known_) return true;
  Waiting_.push_back({Generation_, std::make_shared<TComponentWatch>(Pasting), std::move(Again)});
  return false;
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
