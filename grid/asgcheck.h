// The base of a cell checker (a spell checker, say) that a grid calls while it validates a cell:
// it may correct the text before the validation event and mark its errors after it. The base
// leaves every text as it is; descendants do the work.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"

class TAdvStringGridCheck : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TAdvStringGridCheck"; }

  // The text with its errors marked.
  virtual std::string MarkError(int ACol, int ARow, const std::string& S);
  // The corrected text.
  virtual std::string Correct(int ACol, int ARow, const std::string& S);
  // Hooks for descendants that check a whole grid; the grid itself never calls them.
  virtual void StartCheck() {}
  virtual void StopCheck() {}

  bool GetGotoCell() const { return GotoCell_; }
  void SetGotoCell(bool V) { GotoCell_ = V; }
  bool GetAutoCorrect() const { return AutoCorrect_; }
  void SetAutoCorrect(bool V) { AutoCorrect_ = V; }
  bool GetAutoMarkError() const { return AutoMarkError_; }
  void SetAutoMarkError(bool V) { AutoMarkError_ = V; }
  bool GetUseCorrect() const { return UseCorrect_; }
  void SetUseCorrect(bool V) { UseCorrect_ = V; }
  bool GetUseMarkError() const { return UseMarkError_; }
  void SetUseMarkError(bool V) { UseMarkError_ = V; }

 private:
  bool GotoCell_ = false;
  bool AutoCorrect_ = false;
  bool AutoMarkError_ = false;
  bool UseCorrect_ = false;
  bool UseMarkError_ = false;
};

// How a grid applies a checker to a text it validates: the correction before its validation
// event (Validate), the error marks after it, whatever the verdict. Either step runs only when
// the checker asks for it; without a checker the text stays as it is.
bool CheckCellText(TAdvStringGridCheck* Checker, int ACol, int ARow, std::string& Value,
                   const std::function<bool(std::string& Value)>& Validate);
