// TAdvHintInfo: the content of an office-style hint (title, notes, picture, help flag), and
// the system-font rule of the buttons and toolbars.
#pragma once

#include <memory>
#include <string>

#include "controls/GDIPicture.h"
#include "platform/core/Classes.h"
#include "platform/core/SystemFacts.h"

class TAdvHintInfo : public TPersistent {
 public:
  TAdvHintInfo();
  ~TAdvHintInfo() override;
  TAdvHintInfo(const TAdvHintInfo&) = delete;
  TAdvHintInfo& operator=(const TAdvHintInfo&) = delete;
  std::string ClassName() const override { return "TAdvHintInfo"; }

  // Copies from another hint information; any other source (nil too) is ignored.
  void Assign(TPersistent* Source) override;

  const std::string& GetTitle() const { return Title_; }
  void SetTitle(const std::string& Value) { Title_ = Value; }
  TStringList* GetNotes() const { return Notes_.get(); }
  // Copies the lines; the owned list stays the same object.
  void SetNotes(TStrings* Value);
  TGDIPPicture* GetPicture() const { return Picture_.get(); }
  // Copies the picture's bytes; the caller keeps its object.
  void SetPicture(TGDIPPicture* Value);
  bool GetShowHelp() const { return ShowHelp_; }
  void SetShowHelp(bool Value) { ShowHelp_ = Value; }

  WideString UnicodeTitle;
  WideString UnicodeNotes;

 private:
  std::unique_ptr<TGDIPPicture> Picture_;
  bool ShowHelp_ = false;
  std::unique_ptr<TStringList> Notes_;
  std::string Title_;
};

// The face of components set to the system font: "Segoe UI" from Vista on, else "Tahoma".
inline std::string SystemFontName() { return IsVistaOrLater() ? "Segoe UI" : "Tahoma"; }
