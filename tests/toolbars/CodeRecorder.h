// Stands in for a dock panel or toolbar: records the change codes a styler tells it.
#pragma once

#include <vector>

#include "platform/framework/Forms.h"
#include "toolbars/AdvToolBar.h"

class TCodeRecorder : public TCustomControl, public IToolBarStylerClient {
 public:
  explicit TCodeRecorder(TComponent* AOwner) : TCustomControl(AOwner) {}
  void StylerChanged(Integer Code) override { Codes.push_back(Code); }
  std::vector<Integer> Codes;
};
