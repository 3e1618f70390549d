// A custom editor link that shows a plain edit on the grid's popup host form: the grids' links
// share that host, which the lifetime tests free under them.
#pragma once

#include <string>

#include "grid/AdvGridEditors.h"
#include "platform/framework/StdCtrls.h"

class TPopupLink : public TEditLink {
 public:
  using TEditLink::TEditLink;
  TWinControl* GetEditorControl() override { return Edit; }
  void CreateEditorControl(TWinControl* AParent) override {
    if (!Edit) Edit = new TEdit(GetOwner());
    Edit->SetParent(AParent);
  }
  std::string GetEditorText() override { return Edit ? Edit->GetText() : std::string(); }
  void SetEditorText(const std::string& S) override {
    if (Edit) Edit->SetText(S);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TEditLink::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Edit) Edit = nullptr;
  }
  TEdit* Edit = nullptr;
};
