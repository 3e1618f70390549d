// The main-window fixture of the item, activation and status tests: clicks on the controls of
// the right pane, and the connection fields of the open project.
#pragma once

#include "tests/editor/window/MainWindowSupport.h"

class TImgButton;
// In units of their own: these controls' names clash with the grid's.
TControl* ToolButtonControl(TAdvToolButton* Button);
std::string ToolButtonCaption(TAdvToolButton* Button);
bool ToolButtonEnabled(TAdvToolButton* Button);
std::string BoxPicture(TImgButton* Box);
TControl* BoxControl(TImgButton* Box);
TWinControl* PanelControl(TAdvPanel* Panel);

class ItemWindow : public MainWindow {
 protected:
  IXMLNode At(const std::string& Path) const { return form->FindNodeByPath(form->xmlProjectFile->GetNode(), Path); }
  bool Active(const std::string& Caption, int Occurrence = 1) const {
    return TForm2::NodeInfo(Node(Caption, Occurrence))->Active == 1;
  }
  void SetActive(const std::string& Caption, bool On) { TForm2::NodeInfo(Node(Caption))->Active = On ? 1 : 0; }
  // The Index-th connection element (0 or 1).
  IXMLNode Connection(int Index) const { return ElementChild(At("ComparisonProject/Connections"), Index); }
  // The Index-th child element (text between elements does not count).
  static IXMLNode ElementChild(const IXMLNode& E, int Index) {
    for (IXMLNode c = E->GetFirstChild(); c; c = c->GetNextSibling())
      if (c->GetNodeType() == ntElement && Index-- == 0) return c;
    return nullptr;
  }
  static int ElementCount(const IXMLNode& E) {
    int n = 0;
    for (IXMLNode c = E->GetFirstChild(); c; c = c->GetNextSibling()) n += c->GetNodeType() == ntElement;
    return n;
  }
  // Sets connection fields; an empty text empties the field (it stays present).
  void SetFields(int Index, const std::vector<std::pair<std::string, std::string>>& Fields) {
    IXMLNode c = Connection(Index);
    for (const auto& [name, text] : Fields) {
      IXMLNode f = form->FindDescendantByName(c, name);
      if (!f) f = c->AddChild(name);
      f->SetText(text);
    }
  }
  void ClickAt(TControl* C, TMouseButton Button = mbLeft) {
    const TPoint at = C->ClientToScreen({C->GetWidth() / 2, C->GetHeight() / 2});
    InputMouseDown(Button, at);
    InputMouseUp(Button, at);
    Pump();
  }
  void ClickActiveBox(TMouseButton Button = mbLeft) { ClickAt(form->chkGridActive, Button); }
  void ClickItemButton() { ClickAt(ToolButtonControl(form->btnAddRemoveItem)); }
  bool ItemButton(const std::string& Caption, bool Enabled) const {
    return form->ItemButtonShowing() && ToolButtonCaption(form->btnAddRemoveItem) == Caption &&
           ToolButtonEnabled(form->btnAddRemoveItem) == Enabled;
  }
  std::vector<std::string> Children(const std::string& Caption) const {
    std::vector<std::string> out;
    for (TTreeNode* c = Node(Caption)->GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(c->GetText());
    return out;
  }
};
