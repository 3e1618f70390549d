// The clipboard: several formats per copy (plain text, RTF "Rich Text Format", binary formats
// registered by name), each kept with its length. The headless backend keeps them in memory; a
// native backend plugs in through SetClipboardHooks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/ComponentWatch.h"
#include "platform/windows/Messages.h"

enum : UINT { CF_TEXT = 1, CF_BITMAP = 2, CF_UNICODETEXT = 13, CF_HDROP = 15 };

// Ids from 0xC000 up; the same name (without regard to case) gives the same id.
UINT RegisterClipboardFormat(const std::string& Name);
// The registered name, "" for a standard or unknown format.
std::string GetClipboardFormatName(UINT Format);
// "Rich Text Format".
UINT CF_RTF();

// The formats of one copy: bytes with their length.
using TClipboardData = std::map<UINT, std::string>;

// What a native backend provides: Publish is called when a copy is complete (the program owns
// the clipboard from then on). Fetch starts reading what another program offers and returns at
// once: false when there is nothing to read (the program owns the clipboard); else Done is called
// later (or at once) with the content, or with false when the owner did not answer. Formats does
// the same for the list of formats alone, without their content (without it, Fetch reads them).
// Nothing waits for another program, and a read started makes the ones before it moot: a backend
// may drop their answers.
struct TClipboardHooks {
  std::function<void(const TClipboardData& Data)> Publish;
  std::function<bool(std::function<void(bool Answered, TClipboardData Data)> Done)> Fetch;
  std::function<bool(std::function<void(bool Answered, std::vector<UINT> Formats)> Done)> Formats;
};
void SetClipboardHooks(TClipboardHooks Hooks);
// A native backend saw another program take the clipboard: what was read of it is forgotten, and
// read again only when a paste or a question about the formats comes.
void ClipboardOwnerChanged();

class TClipboard : public TPersistent {
 public:
  std::string ClassName() const override { return "TClipboard"; }
  // Open/Close group writes into one copy: the first write empties the clipboard, later ones add
  // formats. Writes outside Open/Close each make a copy of their own.
  void Open();
  void Close();
  void Clear();
  bool HasFormat(UINT Format);
  std::vector<UINT> GetFormats();
  // Text: UTF-8; reading stops at a zero byte.
  std::string GetAsText();
  void SetAsText(const std::string& Value);
  void SetTextBuf(const std::string& Value) { SetAsText(Value); }
  // Any format as bytes.
  void SetBuffer(UINT Format, const void* Buffer, size_t Size);
  void SetData(UINT Format, const std::string& Bytes) { SetBuffer(Format, Bytes.data(), Bytes.size()); }
  // The bytes of a format ("" when absent).
  std::string GetData(UINT Format);
  // Copies at most Size bytes; returns how many the format holds.
  size_t GetBuffer(UINT Format, void* Buffer, size_t Size);
  // The reads above never wait: another program's copy is read in the background, and until it
  // has come they find nothing. A paste asks first: true when the content is there to read now
  // (the program's own copy, one already read); else false, and Again runs from the loop once the
  // other program has answered, so that the window goes on meanwhile. A paste whose content never
  // comes (the owner does not answer, or another copy replaces it) is dropped, as is one whose
  // component was freed.
  //   if (!Clipboard()->ReadyFor(this, [this] { Perform(WM_PASTE); })) return;
  bool ReadyFor(TComponent* Pasting, std::function<void()> Again);
  // Another program's copy, or its list of formats, is being read.
  bool GetReading() const { return Read_ != TRead::None; }

  void OwnerChanged();

 private:
  struct TWaitingPaste {
    uint64_t Generation;
    std::shared_ptr<TComponentWatch> Watch;
    std::function<void()> Again;
  };
  enum class TRead { None, Formats, Contents };
  void Adding();
  void Published();
  // Starts reading another program's copy (or only its formats) unless it is known or being read.
  void Refresh(TRead Wanted);
  void Arrived(uint64_t Ticket, bool Answered, TClipboardData Data);
  void FormatsArrived(uint64_t Ticket, bool Answered, std::vector<UINT> Formats);
  void RunWaiting();
  TClipboardData Data_;
  int OpenCount_ = 0;
  bool Emptied_ = false;
  bool Dirty_ = false;
  // Each owner of the clipboard is a generation of its content; an answer about an earlier one
  // is stale.
  uint64_t Generation_ = NewGeneration();
  // Data_ is the whole content of this generation.
  bool Known_ = false;
  // Formats_ lists what this generation offers (before its content is read).
  bool FormatsKnown_ = false;
  std::vector<UINT> Formats_;
  // The one read under way and its ticket: only its answer counts.
  TRead Read_ = TRead::None;
  uint64_t Ticket_ = 0;
  bool Delivering_ = false;
  std::vector<TWaitingPaste> Waiting_;
  static uint64_t NewGeneration();
};

TClipboard* Clipboard();
// Empties the in-memory clipboard (tests call it between cases).
void ResetClipboard();
