// The About box: the program's name, edition, version and rights holder beside its icon.
#pragma once

#include "platform/framework/Forms.h"

class TAdvPanel;
class TImage;
class TAdvToolButton;

class TAboutBox : public TForm {
 public:
  explicit TAboutBox(TComponent* AOwner);
  ~TAboutBox() override;
  std::string ClassName() const override { return "TAboutBox"; }

  TAdvPanel* Panel1 = nullptr;
  TImage* ProgramIcon = nullptr;
  TAdvToolButton* btnCloseAboutBox = nullptr;

  void btnCloseAboutBoxClick(TObject* Sender);
};

// The application's About box (made at start-up, after the main window).
extern TAboutBox* AboutBox;
