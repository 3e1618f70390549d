// Shared pieces of the styled-menu tests: the program's main menu on a form, synthetic menu
// icons, and a picture of several windows as they stand on the screen.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "controls/AdvMenuStylers.h"
#include "controls/AdvMenus.h"
#include "platform/core/Colors.h"
#include "platform/framework/Menus.h"
#include "support/ScreenSupport.h"

namespace menutest {

inline TPoint Center(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

inline void Pump() { Application->ProcessMessages(); }

inline void Click(TPoint P) {
  InputMouseMove(P);
  InputMouseDown(mbLeft, P);
  InputMouseUp(mbLeft, P);
  Pump();
}

// A 16 x 16 icon: a coloured body with a dark outline on a fuchsia (masked) background.
inline void AddIcon(TCustomImageList* IL, TColor Body, int Shape) {
  TBitmap B(16, 16);
  TCanvas* C = B.GetCanvas();
  C->GetBrush()->SetColor(clFuchsia);
  C->FillRect(TRect{0, 0, 16, 16});
  C->GetPen()->SetColor(static_cast<TColor>(0x404040));
  C->GetBrush()->SetColor(Body);
  switch (Shape) {
    case 0: C->Rectangle(3, 1, 13, 15); break;                                  // page
    case 1: C->Rectangle(1, 4, 15, 14); C->Rectangle(1, 2, 7, 5); break;        // folder
    case 2: C->Rectangle(1, 1, 15, 15); C->GetBrush()->SetColor(clWhite); C->Rectangle(4, 2, 12, 7); break;  // disk
    case 3: C->Polygon({{4, 2}, {13, 8}, {4, 14}}); break;                      // run
    case 4: C->Ellipse(1, 1, 15, 15); break;                                    // help
    default: C->Rectangle(2, 2, 14, 14); C->MoveTo(2, 6); C->LineTo(14, 6); break;  // panel
  }
  IL->AddMasked(&B, clFuchsia);
}

// The main window's image list as far as the menus use it: 6 New, 7 Open, 8 Save, 24 Run,
// 25 View, 30 Save As, 40 Help; the other entries are plain squares.
inline TImageList* ProgramImages(TComponent* Owner) {
  auto* IL = new TImageList(Owner);
  IL->SetSize(16, 16);
  for (int i = 0; i <= 40; ++i) {
    switch (i) {
      case 6: AddIcon(IL, clWhite, 0); break;
      case 7: AddIcon(IL, static_cast<TColor>(0x40C8F0), 1); break;
      case 8: AddIcon(IL, static_cast<TColor>(0xC06030), 2); break;
      case 24: AddIcon(IL, static_cast<TColor>(0x30A030), 3); break;
      case 25: AddIcon(IL, static_cast<TColor>(0xE0C0A0), 5); break;
      case 30: AddIcon(IL, static_cast<TColor>(0x3060C0), 2); break;
      case 40: AddIcon(IL, static_cast<TColor>(0xD08030), 4); break;
      default: AddIcon(IL, clSilver, 5); break;
    }
  }
  return IL;
}

struct TProgramMenu {
  TForm* Form = nullptr;
  TAdvMainMenu* Menu = nullptr;
  TAdvPopupMenu* Popup = nullptr;
  TAdvMenuOfficeStyler* Styler = nullptr;
  TImageList* Images = nullptr;
  std::map<std::string, TMenuItem*> Items;

  TMenuItem* Add(TMenuItem* Parent, const std::string& Name, const std::string& Caption, int Image = -1,
                 TShortCut SC = 0, bool Enabled = true) {
    auto* I = new TMenuItem(Form);
    I->SetName(Name);
    I->SetCaption(Caption);
    I->SetImageIndex(Image);
    I->SetShortCut(SC);
    I->SetEnabled(Enabled);
    Parent->Add(I);
    Items[Name] = I;
    return I;
  }

  // The main window's menus with the olive office styler, as its form resource builds them.
  void Build(int Width = 600, int Height = 360) {
    Form = new TForm(Application);
    Form->BeginLoading();
    Form->SetCaption("Quenlow");
    Form->SetBounds(60, 40, Width, Height);
    Form->SetColor(static_cast<TColor>(9224369));
    Images = ProgramImages(Form);
    Styler = new TAdvMenuOfficeStyler(Form);
    Styler->SetName("AdvMenuOfficeStyler1");
    Styler->SetStyle(osOffice2003Olive);
    Styler->SetAutoThemeAdapt(false);
    TFont F;
    F.SetName("Tahoma");
    F.SetHeight(-11);
    Styler->SetFont(&F);
    Menu = new TAdvMainMenu(Form);
    Menu->SetName("AdvMainMenu1");
    Menu->SetImages(Images);
    Menu->SetMenuStyler(Styler);
    TMenuItem* Root = Menu->GetItems();
    TMenuItem* File = Add(Root, "File1", "&File");
    Add(File, "New1", "&New", 6, 16462);
    Add(File, "Open1", "&Open...", 7, 16463);
    Add(File, "RecentProjects1", "Recent Projects");
    Add(File, "N1", "-");
    Add(File, "Save1", "&Save", 8, 16467, false);
    Add(File, "SaveAs1", "Save &As...", 30, 49235, false);
    Add(File, "N2", "-");
    Add(File, "Exit1", "E&xit", -1, 16453);
    TMenuItem* Run = Add(Root, "Run1", "Run");
    Add(Run, "RunScript1", "Run Script with Ondrel", 24, 0, false);
    TMenuItem* View = Add(Root, "View1", " View");
    Add(View, "ShowHideDescriptionPanel1", "Show Description Panel", 25, 16452, false);
    Add(View, "ShowHideProjectStatusPanel1", "Show Project Status Panel", 25, 16464, false);
    TMenuItem* Help = Add(Root, "Help1", "Help");
    Add(Help, "QuenlowHelp1", "Quenlow Help", 40, 16456);
    Add(Help, "N3", "-");
    Add(Help, "About1", "About ...", -1, 16449);
    Popup = new TAdvPopupMenu(Form);
    Popup->SetName("AdvPopupMenu1");
    Popup->SetMenuStyler(Styler);
    Add(Popup->GetItems(), "AddItem1", "Add Item");
    Add(Popup->GetItems(), "RemoveItem1", "Remove Item");
    Form->SetMenu(Menu);
    Form->EndLoading();
    Menu->BeginUpdate();  // as the main window's creation handler does
    Form->Show();
    Pump();
  }
};


}  // namespace menutest
