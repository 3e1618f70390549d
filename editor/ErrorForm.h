// The "Problem" dialog: an unexpected error's message, the user's e-mail address and comment,
// and a Close button that sends the problem report.
#pragma once

#include "platform/framework/Forms.h"

class THTMLStaticText;
class TLabel;
class TAdvEdit;
class TMemo;
class TAdvPanel;
class TAdvToolButton;
class TShape;
class TForm2;

class TfError : public TForm {
 public:
  explicit TfError(TComponent* AOwner);
  ~TfError() override;
  std::string ClassName() const override { return "TfError"; }

  THTMLStaticText* HTMLStaticText1 = nullptr;
  THTMLStaticText* lError = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TAdvEdit* eEmail = nullptr;
  TMemo* mComment = nullptr;
  TAdvPanel* Panel1 = nullptr;  // the bottom panel with the Close button
  TAdvToolButton* btnCloseAboutBox = nullptr;
  TShape* Shape1 = nullptr;
  TShape* Shape2 = nullptr;
  TShape* Shape3 = nullptr;
  TShape* Shape4 = nullptr;  // the comment box's frame: right
  TShape* Shape5 = nullptr;  // and bottom

  // The main window that sends the report; the application's main form when not set. Set it
  // with a free notification: the window may go while the dialog still shows.
  TForm2* MainForm = nullptr;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  // Fills the dialog: the title, the introduction and the problem in bold.
  void SetProblem(TObject* Sender, const AnsiString& Problem, const AnsiString& Title);
  void bCloseClick(TObject* Sender);

  // The problem as given, for the report (the dialog shows it escaped).
  const AnsiString& GetProblem() const { return FProblem; }

 private:
  AnsiString FProblem;
  AnsiString FIntroduction;
};

// The application's problem dialog: made at start-up, and anew for each later problem.
extern TfError* fError;
