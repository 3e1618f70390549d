/*
 * Builds a form holding a tree, a splitter, a rich edit and a status bar, and checks its picture.
 * Once the form is shown and painted, the window is saved as a PNG for people to look at, then
 * captured as a cairo surface. Points in each control are converted to window coordinates to read
 * pixels from that capture.
 */
#include "platform/framework/ComCtrls.h"
#include "platform/framework/RichEdit.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/comctrls/ComCtrlsTestSupport.h"

namespace {

TEST_F(ComCtrlsTest, FormWithTreeStatusBarAndRichEditRendersToPNG) {
  TForm* F = MakeForm(520, 300);
  F->SetCaption("Common controls");
  auto* Status = new TStatusBar(F);
  Status->SetParent(F);
  TStatusPanel* P0 = Status->GetPanels()->Add();
  P0->SetWidth(50);
  P0->SetText("Ready");
  Status->GetPanels()->Add()->SetText("project.onx");
  auto* Tree = new TTreeView(F);
  Tree->SetParent(F);
  Tree->SetAlign(alLeft);
  Tree->SetWidth(180);
  Tree->SetHideSelection(false);
  TTreeNodes* N = Tree->GetItems();
  TTreeNode* Root = N->Add(nullptr, "Project");
  TTreeNode* Conn = N->AddChild(Root, "Connections");
  N->AddChild(Conn, "Connection1");
  N->AddChild(Conn, "Connection2");
  TTreeNode* Rep = N->AddChild(Root, "Reports");
  N->AddChild(Rep, "Report1");
  N->AddChild(Root, "Options");
  Root->Expand(false);
  Conn->Expand(false);
  auto* Split = new TSplitter(F);
  Split->SetParent(F);
  // One past the tree's width of 180, so left alignment places the splitter after the tree.
  Split->SetLeft(181);
  Split->SetAlign(alLeft);
  auto* Rich = new TRichEdit(F);
  Rich->SetParent(F);
  Rich->SetAlign(alClient);
  Rich->LoadRtf(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
      "\\f0\\fs28\\b Element description\\b0\\par\\fs18 Plain text, {\\b bold}, {\\i italic}, {\\ul underlined} and "
      "{\\cf1 red} words that wrap inside the editor when the line is too long.\\par\\qc{\\cf2 Centred \\u8364?}\\par"
      "\\pard\\f1\\fs18 Courier \\'e9t\\'e9\\par}");
  F->Show();
  Tree->SetFocus();
  // Connection2, counted from zero; it shows only because Root and Conn were both expanded above.
  Conn->GetItem(1)->SetSelected(true);
  Pump();
  UpdateAllWindows();
  ASSERT_TRUE(SaveWindowToPNG(F->GetHandle(), OutputPath("comctrls-form.png")));
  cairo_surface_t* S = CaptureWindowSurface(F->GetHandle());
  ASSERT_NE(S, nullptr);
  cairo_surface_flush(S);
  // The stride counts bytes, so the row is found before the cast to 32-bit pixels. The mask drops
  // the top byte, leaving red, green and blue.
  auto Pixel = [&](TPoint P) {
    auto* Row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) + P.Y * cairo_image_surface_get_stride(S));
    return Row[P.X] & 0xFFFFFF;
  };
  TPoint Origin;
  ClientToScreen(F->GetHandle(), &Origin);
  TRect WR;
  GetWindowRect(F->GetHandle(), &WR);
  auto InWindow = [&](TControl* C, TPoint P) {
    TPoint Sc = C->ClientToScreen(P);
    return TPoint{Sc.X - WR.Left, Sc.Y - WR.Top};
  };
  // The selected node is highlighted, the status bar is button face, the rich edit white with
  // red text somewhere in its second paragraph.
  TRect Sel = Conn->GetItem(1)->DisplayRect(true);
  EXPECT_EQ(Pixel(InWindow(Tree, {Sel.Right - 2, Sel.Top + 2})), ColorToPixel(clHighlight) & 0xFFFFFF);
  EXPECT_EQ(Pixel(InWindow(Status, {Status->GetClientWidth() / 2, 1})), ColorToPixel(clBtnFace) & 0xFFFFFF);
  bool Red = false;
  for (int Y = 20; Y < 90 && !Red; ++Y)
    for (int X = 0; X < Rich->GetClientWidth() && !Red; ++X) {
      uint32_t P = Pixel(InWindow(Rich, {X, Y}));
      // Solid \cf1 text is (200, 0, 0) and passes. An edge pixel blended half with white, about
      // (228, 128, 128), does not, so one solid pixel is needed.
      Red = ((P >> 16) & 0xFF) > 150 && ((P >> 8) & 0xFF) < 80 && (P & 0xFF) < 80;
    }
  EXPECT_TRUE(Red);
  cairo_surface_destroy(S);
}

}  // namespace
