// The fixture of the main-window tests: a folder with the fixture master file and descriptions
// as the current directory, a fresh TForm2 started the way the program starts it, and the
// clicks and keys of a user.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Dialogs.h"
#include "platform/windows/Windows.h"
#include "tests/editor/EditorTestSupport.h"

// In a unit of their own: the panels' and toolbars' names clash with the grid's.
bool IsPanelCollapsed(TAdvPanel* Panel);
bool PanelVisible(TAdvPanel* Panel);
void ClickToolBarButton(TAdvToolBarButton* Button);
class TAboutBox;
bool AboutIconEmpty(TAboutBox* Box);
void ClickAboutClose(TAboutBox* Box);

// The node of the open project at a path.
inline IXMLNode At(TForm2* F, const std::string& Path) { return F->FindNodeByPath(F->xmlProjectFile->GetNode(), Path); }

// Dark (text) pixels of the form's client rectangle R, as the window stands on the screen.
inline int DarkPixels(TForm* F, const TRect& R) {
  UpdateAllWindows();
  cairo_surface_t* s = CaptureWindowSurface(F->GetHandle());
  if (!s) return -1;
  TRect w;
  GetWindowRect(F->GetHandle(), &w);
  const TPoint origin = F->ClientToScreen({0, 0});
  const int dx = origin.X - w.Left, dy = origin.Y - w.Top;
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int dark = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) {
      const uint32_t p = *reinterpret_cast<const uint32_t*>(data + (y + dy) * stride + (x + dx) * 4);
      if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200) ++dark;
    }
  cairo_surface_destroy(s);
  return dark;
}

// A text with From (which must be there) replaced by To.
inline std::string Replaced(std::string S, const std::string& From, const std::string& To) {
  const size_t at = S.find(From);
  EXPECT_NE(at, std::string::npos) << From;
  if (at != std::string::npos) S.replace(at, From.size(), To);
  return S;
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    previous_ = SetUnexpectedDialogHandler(
        [](const TDialogRequest& R) { ADD_FAILURE() << "Unexpected " << DescribeDialogRequest(R); });
    // A parameterised test's name holds a slash.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() / ("main-window-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::create_directories(dir_);
    for (const char* f : {"rules.mf", "descriptions.xml", "complete.onx", "missing.onx"}) Copy(f);
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::remove(GetUserConfigFolder() + "/History.ini");
  }
  void TearDown() override {
    delete form;
    form = nullptr;
    SetCommandLine(0, nullptr);
    SetUnexpectedDialogHandler(std::move(previous_));
    ResetApplication();
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  // The main window made and created as the program does, with Args on the command line.
  void StartWith(const std::vector<std::string>& Args) {
    args_ = {"quenlow"};
    args_.insert(args_.end(), Args.begin(), Args.end());
    argv_.clear();
    for (std::string& a : args_) argv_.push_back(a.data());
    SetCommandLine(static_cast<int>(argv_.size()), argv_.data());
    Application->SetTitle("Quenlow");
    Application->SetHelpFile("QuenlowHelp.chm");
    form = new TForm2(Application);
    Application->SetMainForm(form);
    form->DoCreate();
  }
  void ShowWindow() {
    form->Show();
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }

  std::string Path(const std::string& Name) const { return (dir_ / Name).string(); }
  void Copy(const std::string& Fixture, const std::string& As = "") {
    std::filesystem::copy_file(FixturePath("editor/" + Fixture), dir_ / (As.empty() ? Fixture : As),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void Write(const std::string& Name, const std::string& Text) {
    std::ofstream(dir_ / Name, std::ios::binary) << Text;
  }
  std::string Read(const std::string& Name) const {
    std::ifstream in(dir_ / Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string StatusText() const { return form->StatusBar1->GetPanels()->GetItem(0)->GetText(); }
  std::string HistoryKey(int K) const {
    TIniFile ini(GetUserConfigFolder() + "/History.ini");
    return ini.ReadString("History Files", std::to_string(K), "");
  }
  static bool PanelCollapsed(TAdvPanel* P) { return IsPanelCollapsed(P); }

  // ---- The tree ----
  TTreeNode* Node(const std::string& Caption, int Occurrence = 1) const {
    for (TTreeNode* n = form->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNext())
      if (n->GetText() == Caption && --Occurrence == 0) return n;
    return nullptr;
  }
  // A click on the node's caption, as the mouse gives it.
  void ClickNode(const std::string& Caption) {
    TTreeNode* n = Node(Caption);
    ASSERT_NE(n, nullptr) << Caption;
    ClickNode(n);
  }
  // The same on a node of its own, where several share a caption.
  void ClickNode(TTreeNode* n) {
    for (TTreeNode* p = n->GetParent(); p; p = p->GetParent()) p->Expand(false);
    n->MakeVisible();  // scrolled into view, so the click lands on it
    Pump();
    const TRect r = n->DisplayRect(true);
    const TPoint at = form->TreeView1->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    InputMouseDown(mbLeft, at);
    InputMouseUp(mbLeft, at);
    Pump();
  }

  // ---- The grid ----
  TAdvStringGrid* Grid() const { return form->AdvStringGrid1; }
  Integer RowOf(const std::string& Caption) const {
    for (Integer r = 0; r < form->GetPropertyRowCount(); ++r)
      if (Grid()->GetCells(0, r) == Caption) return r;
    return -1;
  }
  std::string Value(const std::string& Caption) const {
    const Integer r = RowOf(Caption);
    return r < 0 ? "(no row)" : Grid()->EditTextOf(Grid()->GetCells(1, r));
  }
  struct Row {
    std::string Caption, Value;
  };
  void ExpectRows(const std::vector<Row>& Rows) const {
    ASSERT_EQ(form->GetPropertyRowCount(), static_cast<Integer>(Rows.size()));
    for (size_t r = 0; r < Rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      EXPECT_EQ(Grid()->GetCells(0, static_cast<Integer>(r)), Rows[r].Caption);
      EXPECT_EQ(Grid()->EditTextOf(Grid()->GetCells(1, static_cast<Integer>(r))), Rows[r].Value);
    }
  }
  // A click into the value cell of the row captioned Caption.
  void ClickValue(const std::string& Caption) {
    const Integer r = RowOf(Caption);
    ASSERT_GE(r, 0) << Caption;
    // A drop-down list that stands open over the rows below is closed first.
    if (Grid()->GetEditorActive() && Grid()->GetActiveEditor() == Grid()->GetComboEditor()) Key(VK_ESCAPE);
    Grid()->SetTopRow(std::max(0, std::min(r, Grid()->GetTopRow())));
    const TRect rect = Grid()->CellRect(1, r);
    const TPoint at = Grid()->ClientToScreen({rect.Left + 8, (rect.Top + rect.Bottom) / 2});
    InputMouseDown(mbLeft, at);
    InputMouseUp(mbLeft, at);
    Pump();
  }
  // The open list editor chosen from by the mouse: a click on its button drops the list, a click
  // on the list's first item puts that item in the editor and closes the list.
  void ClickFirstListItem(TCustomComboBox* combo) {
    TRect box;
    GetWindowRect(combo->GetHandle(), &box);
    const TPoint button{box.Right - 6, (box.Top + box.Bottom) / 2};
    InputMouseDown(mbLeft, button);
    InputMouseUp(mbLeft, button);
    Pump();
    EXPECT_TRUE(Grid()->GetEditorActive());
    ASSERT_TRUE(combo->GetDroppedDown());
    TRect list;
    GetWindowRect(combo->GetListHandle(), &list);
    const TPoint first{list.Left + 6, list.Top + combo->GetItemHeight() / 2 + 1};
    InputMouseDown(mbLeft, first);
    InputMouseUp(mbLeft, first);
    Pump();
    EXPECT_FALSE(combo->GetDroppedDown());
  }
  static void Key(Word VirtualKey) {
    InputKeyDown(VirtualKey);
    InputKeyUp(VirtualKey);
    Pump();
  }
  // Replaces the text of the open editor with Text, as typed (Ctrl+A is the About box here).
  static void Type(const std::string& Text) {
    Key(VK_HOME);
    InputSetModifiers(true, false, false);
    Key(VK_END);
    InputSetModifiers(false, false, false);
    if (Text.empty()) {
      Key(VK_DELETE);
    } else {
      InputText(Text);
      Pump();
    }
  }

  TForm2* form = nullptr;

 private:
  std::filesystem::path dir_, oldDir_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  TUnexpectedDialogHandler previous_;
};
