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
  FormatsKnown_ = false;
  Formats_.clear();
  Read_ = TRead::None;
  Ticket_ = NewGeneration();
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
  // Only a mark: another program may change owners many times and never answer, and a copy nobody
  // pastes is never read.
  Generation_ = NewGeneration();
  Ticket_ = NewGeneration();
  Read_ = TRead::None;
  FormatsKnown_ = false;
  Formats_.clear();
  // The pastes waiting for the content that was replaced get none.
  Waiting_.clear();
  if (Hooks().Fetch) {
    Known_ = false;
    TClipboardData().swap(Data_);
  } else {
    Known_ = true;
  }
}

void TClipboard::Refresh(TRead Wanted) {
  if (OpenCount_ > 0 || Known_) return;
  if (Read_ == TRead::Contents || (Wanted == TRead::Formats && (FormatsKnown_ || Read_ == TRead::Formats))) return;
  const TClipboardHooks& H = Hooks();
  if (!H.Fetch) {
    Known_ = true;
    return;
  }
  const uint64_t Ticket = Ticket_ = NewGeneration();
  if (Wanted == TRead::Formats && H.Formats) {
    Read_ = TRead::Formats;
    const bool Foreign = H.Formats([Ticket](bool Answered, std::vector<UINT> F) {
      Clipboard()->FormatsArrived(Ticket, Answered, std::move(F));
    });
    if (!Foreign && Ticket == Ticket_) {
      // The program's own copy: Data_ holds it.
      Read_ = TRead::None;
      Known_ = true;
    }
    return;
  }
  Read_ = TRead::Contents;
  const bool Foreign =
      H.Fetch([Ticket](bool Answered, TClipboardData D) { Clipboard()->Arrived(Ticket, Answered, std::move(D)); });
  if (Ticket != Ticket_) return;  // answered at once
  if (!Foreign) {
    Read_ = TRead::None;
    Known_ = true;
  } else if (Read_ == TRead::Contents) {
    Data_.clear();
  }
}

void TClipboard::FormatsArrived(uint64_t Ticket, bool Answered, std::vector<UINT> Formats) {
  if (Ticket != Ticket_ || Read_ != TRead::Formats) return;
  Read_ = TRead::None;
  FormatsKnown_ = true;
  Formats_ = Answered ? std::move(Formats) : std::vector<UINT>{};
}

void TClipboard::Arrived(uint64_t Ticket, bool Answered, TClipboardData D) {
  if (Ticket != Ticket_ || Read_ != TRead::Contents) return;
  Ticket_ = NewGeneration();
  Read_ = TRead::None;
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
  // one that has just come for it, nor one being read.
  if (!Delivering_ && Read_ != TRead::Contents && OpenCount_ == 0 && Hooks().Fetch) Known_ = false;
  Refresh(TRead::Contents);
  if (Known_) return true;
  Waiting_.push_back({Generation_, std::make_shared<TComponentWatch>(Pasting), std::move(Again)});
  return false;
}

bool TClipboard::HasFormat(UINT Format) {
  Refresh(TRead::Formats);
  if (Format == CF_UNICODETEXT) Format = CF_TEXT;
  if (!Known_ && FormatsKnown_) return std::find(Formats_.begin(), Formats_.end(), Format) != Formats_.end();
  return Data_.count(Format) != 0;
}

std::vector<UINT> TClipboard::GetFormats() {
  Refresh(TRead::Formats);
  if (!Known_ && FormatsKnown_) return Formats_;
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
  Refresh(TRead::Contents);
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
