// The search footer's strip: a panel docked at the bottom of the grid with a search edit,
// find-next, find-previous and highlight buttons, a match-case check box and a close button
// (AdvGridSearchFooter.cpp).
#pragma once

#include <string>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"

// An edit that hands Return to OnReturn instead of taking it.
class TRetEdit : public TEdit {
 public:
  explicit TRetEdit(TComponent* AOwner);
  std::string ClassName() const override { return "TRetEdit"; }
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnReturn;

 protected:
  void CreateParams(TCreateParams& Params) override;
};

class TSearchPanel : public TPanel {
 public:
  explicit TSearchPanel(TComponent* AOwner);
  std::string ClassName() const override { return "TSearchPanel"; }
  TColor GetColorTo() const { return ColorTo_; }
  void SetColorTo(TColor V);
  TRetEdit* GetEdit() const { return Edit_; }
  TAdvGridButton* GetFindNextButton() const { return FindNext_; }
  TAdvGridButton* GetFindPrevButton() const { return FindPrev_; }
  TAdvGridButton* GetHighlightButton() const { return Highlight_; }
  TAdvGridButton* GetCloseButton() const { return Close_; }
  TCheckBox* GetMatchCase() const { return MatchCase_; }
  // The texts the controls take when the panel's window is made.
  std::string FindNextCaption, FindPrevCaption, MatchCaseCaption, HighlightCaption;
  std::string FindNextHint, FindPrevHint, CloseHint, HighlightHint;
  // The caption buttons are enabled exactly while the edit holds text.
  void EditChanged(TObject* Sender);

  TNotifyEvent OnForwardClick, OnBackwardClick, OnExitClick, OnHighlightClick, OnEditChange;

 protected:
  void CreateWnd() override;
  void Paint() override;

 private:
  TColor ColorTo_ = clNone;
  TRetEdit* Edit_ = nullptr;  // the controls are owned as components
  TAdvGridButton *FindNext_ = nullptr, *FindPrev_ = nullptr, *Highlight_ = nullptr, *Close_ = nullptr;
  TCheckBox* MatchCase_ = nullptr;
  bool GlyphsLoaded_ = false;
};
