// The clipboard: several formats per copy (plain text, RTF "Rich Text Format", binary formats
// registered by name), each kept with its length. The headless backend keeps them in memory; a
// native backend plugs in through SetClipboardHooks.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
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
// the clipboard from then on); Fetch is called before reading and returns true with the content
// when another program owns the clipboard.
struct TClipboardHooks {
  std::function<void(const TClipboardData& Data)> Publish;
  std::function<bool(TClipboardData& Data)> Fetch;
};
void SetClipboardHooks(TClipboardHooks Hooks);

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

 private:
  void Adding();
  void Published();
  void Refresh();
  TClipboardData Data_;
  int OpenCount_ = 0;
  bool Emptied_ = false;
  bool Dirty_ = false;
};

TClipboard* Clipboard();
// Empties the in-memory clipboard (tests call it between cases).
void ResetClipboard();
