// The main window's form resource: its layout, stored property values and event bindings.
#include "editor/forms/FormResources.h"

#include "controls/AdvMenuStylers.h"
#include "controls/AdvMenus.h"
#include "controls/AdvPanel.h"
#include "controls/AdvToolBtn.h"
#include "editor/SPHTMLHelp.h"
#include "editor/Unit2.h"
#include "htmltext/RTFLabel.h"
#include "platform/core/Resources.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/StdCtrls.h"
#include "platform/graphics/ImgList.h"
#include "toolbars/AdvToolBar.h"
#include "toolbars/AdvToolBarStylers.h"

using namespace FormResources;

namespace {

// Builds one command item and appends it to Parent, so the order of the calls below is the order
// on the menu. An Image of -1 means no picture and a Key of 0 means no shortcut.
TMenuItem* MenuItem(TForm2* F, TMenuItem* Parent, const char* Name, const char* Caption, const char* Hint,
                    int Image, TShortCut Key, bool Enabled, std::function<void(TObject*)> OnClick) {
  TMenuItem* item = Make<TMenuItem>(F, Name);
  item->SetCaption(Caption);
  item->SetHint(Hint);
  item->SetImageIndex(Image);
  item->SetShortCut(Key);
  item->SetEnabled(Enabled);
  // A null handler, as passed for Recent Projects, leaves the item's OnClick as Make created it.
  if (OnClick) item->OnClick = std::move(OnClick);
  Parent->Add(item);
  return item;
}

// The captioned panels: caption bar in the olive shades with black bold text and a minimise button.
void CaptionBar(TAdvPanel* P, const char* Text) {
  TPanelCaption* c = P->GetCaption();
  c->SetVisible(true);
  c->SetText(Text);
  c->SetColor(13037543);
  c->SetColorTo(9747893);
  c->SetGradientDirection(gdVertical);
  c->GetFont()->SetColor(clBlack);
  c->GetFont()->SetStyle(TFontStyles{fsBold});
  c->SetMinMaxButton(true);
}

// Makes a borderless panel in the window's olive fill, without a title bar; callers that want one
// run CaptionBar on the result. The size is left to the caller, because Align decides whether
// width or height matters.
TAdvPanel* Panel(TForm2* F, const char* Name, TWinControl* Parent, TAdvPanelStyler* Styler, TAlign Align) {
  TAdvPanel* p = Make<TAdvPanel>(F, Name);
  p->SetStyler(Styler);
  p->SetParent(Parent);
  p->SetAlign(Align);
  // The fill is written after the styler is attached, so these two colours are the last ones set
  // on the panel.
  p->SetColor(OliveLight);
  p->SetColorTo(OliveGreen);
  p->SetBevelOuter(bvNone);
  return p;
}


}  // namespace

// Builds the whole window in dependency order: stylers, images and dialogs, then the menu, toolbar
// and status bar, then the panes that fill the rest. Parents must exist before their children, and
// each field must be assigned before a later line reads it. The form's own handlers and Loaded()
// come at the very end.
void CreateForm2Resource(TForm2* F) {
  F->SetCaption("Quenlow");
  F->SetClientWidth(792);
  F->SetClientHeight(566);
  F->SetPosition(poScreenCenter);
  F->SetColor(OliveGreen);
  F->GetFont()->SetName("MS Sans Serif");
  F->GetFont()->SetHeight(-11);

  // Non-visual components first: the controls below refer to them.
  F->ImageList1 = Make<TImageList>(F, "ImageList1");
  // If the icon resource is not found the list simply gets no images and the form is still built.
  // The image indexes passed to the menu items and tool buttons below are positions in this list,
  // so its order must not change on its own.
  if (const TEmbeddedResource* icons = FindResource("MAINICONS", "IMAGELIST"))
    F->ImageList1->AddImageData(icons->Data, icons->Size);

  // The menu, toolbar and panel stylers are all given the Office 2003 olive style; change them
  // together, or the parts of the window stop matching.
  F->AdvMenuOfficeStyler1 = Make<TAdvMenuOfficeStyler>(F, "AdvMenuOfficeStyler1");
  F->AdvMenuOfficeStyler1->SetStyle(osOffice2003Olive);
  F->AdvMenuOfficeStyler1->SetAutoThemeAdapt(false);
  F->AdvToolBarOfficeStyler1 = Make<TAdvToolBarOfficeStyler>(F, "AdvToolBarOfficeStyler1");
  F->AdvToolBarOfficeStyler1->SetStyle(bsOffice2003Olive);
  // AdvPanelStyler1 serves the two panels that get a caption bar, AdvPanel3 and AdvPanel4;
  // AdvPanelStyler2 serves the plain ones.
  F->AdvPanelStyler1 = Make<TAdvPanelStyler>(F, "AdvPanelStyler1");
  F->AdvPanelStyler1->SetStyle(psOffice2003Olive);
  F->AdvPanelStyler2 = Make<TAdvPanelStyler>(F, "AdvPanelStyler2");
  F->AdvPanelStyler2->SetStyle(psOffice2003Olive);

  F->OpenDialog1 = Make<TOpenDialog>(F, "OpenDialog1");
  // A filter is the text shown, a bar, then the pattern to match. The save dialog repeats the same
  // pair, so both dialogs list the same files.
  F->OpenDialog1->SetFilter("Command Line Files (*.onx)|*.onx");
  F->SaveDialog1 = Make<TSaveDialog>(F, "SaveDialog1");
  F->SaveDialog1->SetDefaultExt("*.onx");
  F->SaveDialog1->SetFilter("Command Line Files (*.onx)|*.onx");

  F->AdvPopupMenu1 = Make<TAdvPopupMenu>(F, "AdvPopupMenu1");
  F->AdvPopupMenu1->SetMenuStyler(F->AdvMenuOfficeStyler1);
  F->AddItem1 = Make<TMenuItem>(F, "AddItem1");
  F->AddItem1->SetCaption("Add Item");
  F->AdvPopupMenu1->GetItems()->Add(F->AddItem1);
  F->RemoveItem1 = Make<TMenuItem>(F, "RemoveItem1");
  F->RemoveItem1->SetCaption("Remove Item");
  F->AdvPopupMenu1->GetItems()->Add(F->RemoveItem1);
  // The handlers capture the form pointer by value, here and throughout this function, so they may
  // only run while the form is alive.
  F->AddItem1->OnClick = [F](TObject* S) { F->AddItem1Click(S); };
  F->RemoveItem1->OnClick = [F](TObject* S) { F->RemoveItem1Click(S); };

  // ---- Main menu --------------------------------------------------------------------------
  F->AdvMainMenu1 = Make<TAdvMainMenu>(F, "AdvMainMenu1");
  // Loaded like a streamed menu, so that its end hooks the styler's drawing into every item.
  F->AdvMainMenu1->BeginLoading();
  F->AdvMainMenu1->SetMenuStyler(F->AdvMenuOfficeStyler1);
  F->AdvMainMenu1->SetImages(F->ImageList1);
  TMenuItem* root = F->AdvMainMenu1->GetItems();
  // Adds a top-level menu without a click handler. The calls below run in the order File, Run,
  // View, Help, which is also the order on the menu bar.
  auto top = [&](const char* Name, const char* Caption) {
    TMenuItem* item = Make<TMenuItem>(F, Name);
    item->SetCaption(Caption);
    root->Add(item);
    return item;
  };
  // A caption of a single dash makes the item a separator. Nothing here needs it again, so it is
  // not returned.
  auto line = [&](TMenuItem* Parent, const char* Name) {
    TMenuItem* item = Make<TMenuItem>(F, Name);
    item->SetCaption("-");
    Parent->Add(item);
  };
  F->File1 = top("File1", "&File");
  // Hint and image index are the same as those of advBtnNew on the toolbar; Open and Save are
  // paired with their buttons in the same way, so a change to one belongs in the other too.
  F->New1 = MenuItem(F, F->File1, "New1", "&New", "Create a New Project", 6, 16462, true,
                     [F](TObject* S) { F->New1Click(S); });
  F->Open1 = MenuItem(F, F->File1, "Open1", "&Open...", "Open an existing Project", 7, 16463, true,
                      [F](TObject* S) { F->Open1Click(S); });
  F->RecentProjects1 = MenuItem(F, F->File1, "RecentProjects1", "Recent Projects",
                                "Reopen a previously opened Project", -1, 0, true, nullptr);
  line(F->File1, "N1");
  // Save and Save As start disabled, because no project is open when the window is built.
  F->Save1 = MenuItem(F, F->File1, "Save1", "&Save", "Save the current Project", 8, 16467, false,
                      [F](TObject* S) { F->Save1Click(S); });
  F->SaveAs1 = MenuItem(F, F->File1, "SaveAs1", "Save &As...", "", 30, 49235, false,
                        [F](TObject* S) { F->SaveAs1Click(S); });
  line(F->File1, "N2");
  F->Exit1 = MenuItem(F, F->File1, "Exit1", "E&xit", "", -1, 16453, true, [F](TObject* S) { F->Exit1Click(S); });
  F->Run1 = top("Run1", "Run");
  F->RunScript1 = MenuItem(F, F->Run1, "RunScript1", "Run Script with Ondrel", "", 24, 0, false,
                           [F](TObject* S) { F->RunScript1Click(S); });
  F->View1 = top("View1", " View");
  // Both panel commands start disabled, and the panels they name start out of sight: AdvPanel4 is
  // hidden itself, AdvPanel3 through its parent Panel1.
  F->ShowHideDescriptionPanel1 =
      MenuItem(F, F->View1, "ShowHideDescriptionPanel1", "Show Description Panel", "", 25, 16452, false,
               [F](TObject* S) { F->ShowHideDescriptionPanel1Click(S); });
  F->ShowHideProjectStatusPanel1 =
      MenuItem(F, F->View1, "ShowHideProjectStatusPanel1", "Show Project Status Panel", "", 25, 16464, false,
               [F](TObject* S) { F->ShowHideProjectStatusPanel1Click(S); });
  F->Help1 = top("Help1", "Help");
  // The only command here that bypasses the form: it captures nothing and calls the help function
  // directly.
  F->QuenlowHelp1 = MenuItem(F, F->Help1, "QuenlowHelp1", "Quenlow Help", "", 40, 16456, true,
                             [](TObject*) { ShowQuenlowHelpContents(); });
  line(F->Help1, "N3");
  F->About1 = MenuItem(F, F->Help1, "About1", "About ...", "", -1, 16449, true, [F](TObject* S) { F->About1Click(S); });
  // The menu is attached to the form while it still counts as loading; EndLoading follows once the
  // last item is in.
  F->SetMenu(F->AdvMainMenu1);
  F->AdvMainMenu1->EndLoading();

  // ---- Toolbar ----------------------------------------------------------------------------
  F->AdvDockPanel1 = Make<TAdvDockPanel>(F, "AdvDockPanel1");
  F->AdvDockPanel1->SetToolBarStyler(F->AdvToolBarOfficeStyler1);
  F->AdvDockPanel1->SetParent(F);
  F->AdvDockPanel1->SetAlign(daTop);
  F->AdvDockPanel1->SetHeight(43);
  F->AdvToolBar1 = Make<TAdvToolBar>(F, "AdvToolBar1");
  F->AdvToolBar1->SetToolBarStyler(F->AdvToolBarOfficeStyler1);
  F->AdvToolBar1->SetImages(F->ImageList1);
  // Neither part would open anything: the toolbar never hides a button.
  F->AdvToolBar1->SetShowRightHandle(false);
  F->AdvToolBar1->SetShowOptionIndicator(false);
  // The toolbar sits in the dock panel, not directly on the form, so the dock panel has to be
  // created first.
  F->AdvToolBar1->SetParent(F->AdvDockPanel1);
  F->AdvToolBar1->SetBounds(3, 1, 85, 28);
  // Makes a 24 by 24 button at X on the toolbar. The three calls step X by 24, at 9, 33 and 57, so
  // the buttons touch and the last ends at 81, inside the toolbar's width of 85.
  auto toolButton = [&](const char* Name, const char* Hint, int Image, int X, std::function<void(TObject*)> OnClick) {
    TAdvToolBarButton* b = Make<TAdvToolBarButton>(F, Name);
    b->SetParent(F->AdvToolBar1);
    b->SetBounds(X, 1, 24, 24);
    b->SetHint(Hint);
    b->SetShowHint(true);
    b->SetImageIndex(Image);
    if (OnClick) b->OnClick = std::move(OnClick);
    return b;
  };
  F->advBtnNew = toolButton("advBtnNew", "Create a New Project", 6, 9, [F](TObject* S) { F->advBtnNewClick(S); });
  F->advBtnOpen = toolButton("advBtnOpen", "Open an existing Project", 7, 33, [F](TObject* S) { F->advBtnOpenClick(S); });
  F->advButtonSave =
      toolButton("advButtonSave", "Save the current Project", 8, 57, [F](TObject* S) { F->advButtonSaveClick(S); });
  // Matches the disabled Save item on the File menu.
  F->advButtonSave->SetEnabled(false);

  // ---- Status bar ---------------------------------------------------------------------------
  F->StatusBar1 = Make<TStatusBar>(F, "StatusBar1");
  F->StatusBar1->SetParent(F);
  F->StatusBar1->SetAlign(alBottom);
  TStatusPanel* status = F->StatusBar1->GetPanels()->Add();
  status->SetWidth(50);
  status->SetText("Create a New or Open an existing Project");

  // ---- Client area ----------------------------------------------------------------------------
  F->AdvPanel6 = Panel(F, "AdvPanel6", F, F->AdvPanelStyler2, alClient);

  F->AdvPanel4 = Panel(F, "AdvPanel4", F->AdvPanel6, F->AdvPanelStyler1, alBottom);
  F->AdvPanel4->SetHeight(179);
  CaptionBar(F->AdvPanel4, "Project Status");
  // AdvPanel1 and Panel1 start hidden as well, so until they are shown this area holds nothing
  // visible but the splitter.
  F->AdvPanel4->SetVisible(false);
  F->AdvPanel5 = Panel(F, "AdvPanel5", F->AdvPanel4, F->AdvPanelStyler2, alClient);
  F->AdvPanel5->OnPaint = [F](TObject* S, TCanvas* C, TRect R) { F->AdvPanel5Paint(S, C, R); };
  // Both helpers ask the form for their parent through StatusDiagramParent(), so they run only now
  // that the status panels exist.
  CreateForm2ProblemList(F);
  CreateForm2StatusButtons(F);

  F->AdvPanel1 = Panel(F, "AdvPanel1", F->AdvPanel6, F->AdvPanelStyler2, alLeft);
  F->AdvPanel1->SetWidth(213);
  F->AdvPanel1->SetVisible(false);
  F->TreeView1 = Make<TTreeView>(F, "TreeView1");
  F->TreeView1->SetParent(F->AdvPanel1);
  F->TreeView1->SetAlign(alClient);
  // Node captions cannot be edited in place. A right click selects the node under it, and the
  // selection stays visible when the focus moves elsewhere, for instance to the property grid.
  F->TreeView1->SetReadOnly(true);
  F->TreeView1->SetRightClickSelect(true);
  F->TreeView1->SetHideSelection(false);
  F->TreeView1->SetIndent(19);
  F->TreeView1->OnChange = [F](TObject* S, TTreeNode* N) { F->TreeView1Change(S, N); };
  // The changing, collapsing and expanding events pass their last argument by reference, so the
  // form's method can refuse the action by setting it to false.
  F->TreeView1->OnChanging = [F](TObject* S, TTreeNode* N, bool& A) { F->TreeView1Changing(S, N, A); };
  F->TreeView1->OnCollapsing = [F](TObject* S, TTreeNode* N, bool& A) { F->TreeView1Collapsing(S, N, A); };
  F->TreeView1->OnExpanding = [F](TObject* S, TTreeNode* N, bool& A) { F->TreeView1Expanding(S, N, A); };
  F->TreeView1->OnKeyUp = [F](TObject* S, Word& K, TShiftState Sh) { F->TreeView1KeyUp(S, K, Sh); };
  F->TreeView1->OnMouseUp = [F](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    F->TreeView1MouseUp(S, B, Sh, X, Y);
  };

  F->Splitter1 = Make<TSplitter>(F, "Splitter1");
  F->Splitter1->SetParent(F->AdvPanel6);
  F->Splitter1->SetAlign(alLeft);
  F->Splitter1->SetWidth(2);
  // Left-aligned controls are ordered by their left edge. 213 is the width of AdvPanel1, which
  // puts the splitter to the right of the tree and not before it.
  F->Splitter1->SetLeft(213);

  // The right area starts at 215, the tree's 213 plus the splitter's 2, and its width of 577
  // reaches the form's client width of 792.
  F->Panel1 = Make<TPanel>(F, "Panel1");
  F->Panel1->SetParent(F->AdvPanel6);
  F->Panel1->SetAlign(alClient);
  F->Panel1->SetBevelOuter(bvNone);
  F->Panel1->SetColor(OliveLight);
  F->Panel1->SetVisible(false);
  // Hidden controls are not aligned: the right area keeps its designed size until it shows,
  // and the grid's anchors are taken from that size.
  F->Panel1->SetBounds(215, 0, 577, 325);

  F->AdvPanel3 = Panel(F, "AdvPanel3", F->Panel1, F->AdvPanelStyler1, alTop);
  // Explicit bounds despite the alignment, since the parent is hidden. The heights of the two
  // panels add up to the parent's: 89 + 236 = 325.
  F->AdvPanel3->SetBounds(0, 0, 577, 89);
  CaptionBar(F->AdvPanel3, "Element Description");

  F->AdvPanel2 = Panel(F, "AdvPanel2", F->Panel1, F->AdvPanelStyler2, alClient);
  F->AdvPanel2->SetBounds(0, 89, 577, 236);

  F->chkGridActive = Make<TCheckBox>(F, "chkGridActive");
  F->chkGridActive->SetParent(F->AdvPanel2);
  // At 14 pixels wide there is room for the box only; its text is the separate label lActive,
  // which starts at 21.
  F->chkGridActive->SetBounds(3, 13, 14, 17);
  // Checked is set before OnClick is bound, so this initial value cannot reach chkGridActiveClick.
  F->chkGridActive->SetChecked(true);
  F->chkGridActive->SetColor(12971494);
  F->chkGridActive->OnClick = [F](TObject* S) { F->chkGridActiveClick(S); };
  F->chkGridActive->OnMouseUp = [F](TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    F->chkGridActiveMouseUp(S, B, Sh, X, Y);
  };
  F->chkGridActive->OnKeyUp = [F](TObject* S, Word& K, TShiftState Sh) { F->chkGridActiveKeyUp(S, K, Sh); };

  F->lActive = Make<TRTFLabel>(F, "lActive");
  F->lActive->SetParent(F->AdvPanel2);
  F->lActive->SetBounds(21, 13, 40, 17);
  // RTF counts font sizes in half points, so fs16 is 8 point Arial. The backslashes are doubled
  // only for the C++ string.
  F->lActive->SetRichText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 Active}");

  // Its caption is set when an offer applies.
  F->btnAddRemoveItem = OliveToolButton(F, "btnAddRemoveItem", F->AdvPanel2, 70, 10, "");
  F->btnAddRemoveItem->OnClick = [F](TObject* S) { F->btnAddRemoveItemClick(S); };

  // Must follow the sizing of AdvPanel2: the grid is placed at 41 with a height of 195, which ends
  // exactly at that panel's height of 236.
  CreateForm2PropertyGrid(F);

  F->OnCreate = [F](TObject* S) { F->FormCreate(S); };
  F->OnActivate = [F](TObject* S) { F->FormActivate(S); };
  // Last on purpose: by now all components, sizes and handlers are in place.
  F->Loaded();
}
