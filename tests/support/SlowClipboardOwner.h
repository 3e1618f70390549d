// Another program holding the clipboard, in process: it answers each read when the test says, and
// counts what it was asked. A copy of the program's own takes the clipboard from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Clipbrd.h"
#include "platform/framework/Forms.h"

class TSlowOwner {
 public:
  TSlowOwner() {
    SetClipboardHooks({[this](const TClipboardData&) { Ours_ = true; },
                       [this](std::function<void(bool, TClipboardData)> Done) {
                         if (Ours_) return false;
                         Asked_.push_back(std::move(Done));
                         return true;
                       },
                       [this](std::function<void(bool, std::vector<UINT>)> Done) {
                         if (Ours_) return false;
                         ++FormatsAsked_;
                         FormatsWaiting_.push_back(std::move(Done));
                         return true;
                       }});
  }
  ~TSlowOwner() { SetClipboardHooks({}); }
  // Answers the reads asked so far, and lets the loop run the pastes that waited.
  void Answer(bool Answered, const std::string& Text) {
    std::vector<std::function<void(bool, TClipboardData)>> Asked;
    Asked.swap(Asked_);
    for (auto& Done : Asked) Done(Answered, Answered ? TClipboardData{{CF_TEXT, Text}} : TClipboardData{});
    std::vector<std::function<void(bool, std::vector<UINT>)>> Formats;
    Formats.swap(FormatsWaiting_);
    for (auto& Done : Formats) Done(Answered, Answered ? std::vector<UINT>{CF_TEXT} : std::vector<UINT>{});
    AdvanceTestClock(20);
    Application->ProcessMessages();
  }
  // Contents reads waiting for an answer.
  size_t Asked() const { return Asked_.size(); }
  // Reads of the formats alone, asked in all.
  int FormatsAsked() const { return FormatsAsked_; }

 private:
  std::vector<std::function<void(bool, TClipboardData)>> Asked_;
  std::vector<std::function<void(bool, std::vector<UINT>)>> FormatsWaiting_;
  int FormatsAsked_ = 0;
  bool Ours_ = false;
};
