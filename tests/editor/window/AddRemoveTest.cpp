// Adding and removing repeated elements as a user does: the offer on the button and in the
// tree's popup menu, new items with their required elements, removal with renumbering.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"
#include "support/ScreenSupport.h"
#include "support/TestSupport.h"
#include "tests/editor/window/ItemSupport.h"

namespace {

using Captions = std::vector<std::string>;

class AddRemove : public ItemWindow {};

TEST_F(AddRemove, ReportsBetweenTheirBoundsWithRequiredFeaturesInactive) {
  StartWith({"complete.onx"});
  ShowWindow();
  // Reports allows 0 to 2 items and holds one.
  ClickNode("Reports");
  EXPECT_TRUE(ItemButton("Add Item", true));
  ClickItemButton();
  EXPECT_EQ(Children("Reports"), (Captions{"Report1", "Report2"}));
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Reports");
  EXPECT_EQ(form->GetDescriptionCaption(), "Reports Element Description");
  EXPECT_TRUE(Active("Report2"));
  // The required features come with it, inactive, in the project too.
  EXPECT_EQ(Children("Report2"), (Captions{"Status Filters", "Detail Filters", "Structure Setup", "Data Setup"}));
  for (TTreeNode* f = Node("Report2")->GetFirstChild(); f; f = f->GetNextSibling())
    EXPECT_EQ(TForm2::NodeInfo(f)->Active, 0) << f->GetText();
  IXMLNode added = TForm2::NodeInfo(Node("Report2"))->Node;
  EXPECT_EQ(added->GetParentNode(), At("ComparisonProject/Reports"));
  EXPECT_EQ(ElementCount(added), 4);
  // At the maximum nothing more is offered.
  EXPECT_FALSE(form->ItemButtonShowing());

  // An occurrence offers its removal while the container holds 1 or 2.
  ClickNode("Report1");
  EXPECT_TRUE(ItemButton("Remove Item", true));
  const IXMLNode first = TForm2::NodeInfo(Node("Report1"))->Node;
  ClickItemButton();
  EXPECT_EQ(Children("Reports"), (Captions{"Report1"}));
  EXPECT_EQ(TForm2::NodeInfo(Node("Report1"))->Node, added);  // the former Report2, renumbered
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Report1");
  EXPECT_EQ(first->GetParentNode(), nullptr);
  EXPECT_TRUE(ItemButton("Remove Item", true));

  // The last one goes: the container is selected and switched off.
  ClickItemButton();
  EXPECT_EQ(Children("Reports"), Captions{});
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Reports");
  EXPECT_FALSE(Active("Reports"));
  EXPECT_EQ(ElementCount(At("ComparisonProject/Reports")), 0);
  // An inactive container still shows the offer, disabled.
  EXPECT_TRUE(ItemButton("Add Item", false));
}

TEST_F(AddRemove, OffersFollowTheCounts) {
  Copy("repeated.onx");
  StartWith({"repeated.onx"});
  ShowWindow();
  struct Case {
    const char* Node;
    const char* Offer;  // nullptr: none
  };
  const Case cases[] = {
      {"Reports", nullptr},         // 3 items, max 2
      {"Report2", nullptr},         // 3 items lie beyond max: no Remove either
      {"Connections", nullptr},     // 2 of at most 2
      {"Connection1", "Remove Item"},
      {"Emails", "Add Item"},       // the e-mails and the mail server count: 3 of 5
      {"Email2", "Remove Item"},
      {"Random Files", "Add Item"}, // no bounds: any count
      {"File3", "Remove Item"},
      {"Structure", nullptr},
      {"Project", nullptr},         // the root offers nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Node);
    ClickNode(c.Node);
    if (c.Offer)
      EXPECT_TRUE(ItemButton(c.Offer, true));
    else
      EXPECT_FALSE(form->ItemButtonShowing());
  }
  // A container whose master names no item offers nothing.
  IXMLNode reportsMaster = form->FindNodeByPath(form->xmlMasterFile->GetNode(), "ComparisonProject/Reports");
  while (reportsMaster->HasChildNodes()) reportsMaster->RemoveChild(reportsMaster->GetFirstChild());
  reportsMaster->SetAttribute("max", "9");
  ClickNode("Emails");
  ClickNode("Reports");
  EXPECT_FALSE(form->ItemButtonShowing());
}

TEST_F(AddRemove, RandomFilesAreRenumberedWithTheirIdentifiers) {
  Copy("repeated.onx");
  StartWith({"repeated.onx"});
  ShowWindow();
  auto ids = [&] {
    Captions out;
    for (TTreeNode* f = Node("Random Files")->GetFirstChild(); f; f = f->GetNextSibling()) {
      IXMLNode id = form->FindAttribute(TForm2::NodeInfo(f)->Node, "ID");
      out.push_back(f->GetText() + "=" + (id ? id->GetNodeValue() : "-"));
    }
    return out;
  };
  ASSERT_EQ(Children("Random Files"), (Captions{"File1", "File2", "File3"}));
  const IXMLNode third = TForm2::NodeInfo(Node("File3"))->Node;
  ClickNode("File2");
  ClickItemButton();
  EXPECT_EQ(ids(), (Captions{"File1=1", "File2=2"}));
  EXPECT_EQ(TForm2::NodeInfo(Node("File2"))->Node, third);
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "File2");

  // A tree-only group adds its items to its master parent's element, the project root.
  ClickNode("Random Files");
  ClickItemButton();
  EXPECT_EQ(Children("Random Files"), (Captions{"File1", "File2", "File3"}));
  IXMLNode added = TForm2::NodeInfo(Node("File3"))->Node;
  EXPECT_EQ(added->GetParentNode(), At("ComparisonProject"));
  EXPECT_EQ(added->GetLocalName(), "CFGRANDOMFILE");
  // Shown, it gets its identifier from its caption.
  ClickNode("File3");
  EXPECT_EQ(Value("RandomFile ID"), "3");
}

TEST_F(AddRemove, AnItemFollowedByOtherElementsLeavesThemAlone) {
  Copy("repeated.onx");
  StartWith({"repeated.onx"});
  ShowWindow();
  // Email2 is the last e-mail, followed by the mail server settings.
  const IXMLNode second = TForm2::NodeInfo(Node("Email2"))->Node;
  ClickNode("Email2");
  ClickItemButton();
  EXPECT_EQ(Children("Emails"), (Captions{"Email1", "Mail Server"}));
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Email1");
  EXPECT_EQ(second->GetParentNode(), nullptr);  // gone from the project too
  EXPECT_TRUE(Active("Emails"));
  EXPECT_TRUE(Active("Mail Server"));
  // The last e-mail: the group keeps its settings and stays on.
  ClickItemButton();
  EXPECT_EQ(Children("Emails"), (Captions{"Mail Server"}));
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Emails");
  EXPECT_TRUE(Active("Emails"));
  EXPECT_EQ(ElementCount(At("ComparisonProject/Emails")), 1);
}

TEST_F(AddRemove, BoundsThatAreNoNumbersAreAnError) {
  Copy("badnumbers/rules.mf", "rules.mf");  // Connections min "one", Reports min "none", Emails max "five"
  StartWith({"complete.onx"});
  ShowWindow();
  for (const char* group : {"Connections", "Reports", "Emails"}) {
    SCOPED_TRACE(group);
    EXPECT_THROW(form->TreeView1->SetSelected(Node(group)), EConvertError);
    EXPECT_FALSE(form->ItemButtonShowing());
  }
  // An occurrence checks its container's bounds the same way.
  EXPECT_THROW(form->TreeView1->SetSelected(Node("Report1")), EConvertError);
  // Without bounds there is nothing to read.
  ClickNode("Random Files");
  EXPECT_TRUE(ItemButton("Add Item", true));
}

TEST_F(AddRemove, TheTreesPopupMenuOffersTheSame) {
  StartWith({"complete.onx"});
  ShowWindow();
  int shown = 0;
  MenuIdleHandler = [&] {
    ++shown;
    EXPECT_TRUE(form->AddItem1->GetVisible());
    EXPECT_FALSE(form->RemoveItem1->GetVisible());
    Key(VK_DOWN);
    Key(VK_RETURN);
  };
  auto rightClick = [&](const std::string& Caption) {
    const TRect r = Node(Caption)->DisplayRect(true);
    const TPoint at = form->TreeView1->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    InputMouseDown(mbRight, at);
    InputMouseUp(mbRight, at);
    Pump();
  };
  rightClick("Emails");
  MenuIdleHandler = nullptr;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Children("Emails"), (Captions{"Email1", "Mail Server", "Email3"}));
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Emails");

  // No popup for an element without an offer, nor for an inactive one.
  MenuIdleHandler = [&] { ADD_FAILURE() << "a popup"; CancelMenu(); };
  rightClick("Structure");
  SetActive("Reports", false);
  rightClick("Reports");
  MenuIdleHandler = nullptr;
}

}  // namespace

namespace {

// The editor belongs to the cell it was opened on: a refused value keeps it open there, and
// when the grid is filled anew for another element it goes, showing nothing in the new rows.
TEST_F(AddRemove, AnEditorLeftOpenByARefusalGoesWhenTheGridIsRefilled) {
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  ClickNode("Email1");
  ClickValue("Port");
  Type("x");
  dialogs.Answer(mrOk);
  Key(VK_RETURN);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  ASSERT_TRUE(ItemButton("Remove Item", true));
  ClickItemButton();
  ASSERT_NE(form->TreeView1->GetSelected()->GetText(), "Email1");
  TInplaceEdit* editor = Grid()->GetInplaceEditor();
  if (editor && editor->GetVisible()) {
    EXPECT_EQ(editor->GetText(), Grid()->GetCells(Grid()->GetCol(), Grid()->GetRow())) << "a stale editor";
  }
  // Nothing the old editor held reaches the rows shown now.
  ClickNode("Mail Server");
  EXPECT_EQ(Value("Timeout"), "30");
  ClickValue("Timeout");
  Key(VK_ESCAPE);
  EXPECT_EQ(Value("Timeout"), "30");
  EXPECT_EQ(At("ComparisonProject/Emails/MailServer/Timeout")->GetText(), "30");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

}  // namespace

namespace {

// Shows each message box as the program does, a modal form of its own that takes the focus, and
// closes it with Return from inside its loop; InBox, when given, runs in the loop before that.
class TRealBoxes {
 public:
  explicit TRealBoxes(std::function<void()> InBox = nullptr) {
    previous_ = SetDialogResponder([this, InBox](const TDialogRequest& Request) {
      texts_.push_back(Request.Text);
      TForm* box = CreateMessageDialog(Request.Text, mtError, TMsgDlgButtons{mbOK});
      if (InBox)
        SetTimer(nullptr, 0, 10, [InBox](HWND, UINT, UINT_PTR Id, DWORD) {
          KillTimer(nullptr, Id);
          InBox();
        });
      SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR Id, DWORD) {
        KillTimer(nullptr, Id);
        InputKeyDown(VK_RETURN);
        InputKeyUp(VK_RETURN);
      });
      TDialogAnswer answer;
      answer.Result = box->ShowModal();
      delete box;
      return answer;
    });
  }
  ~TRealBoxes() { SetDialogResponder(previous_); }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  TDialogResponder previous_;
  std::vector<std::string> texts_;
};

// A value refused with a box, then an item added to the element's container and the new item
// shown: its first row shows its own (empty) value, not the text the old editor held.
TEST_F(AddRemove, TheNewItemsFirstRowShowsItsOwnValueAfterARefusal) {
  StartWith({"complete.onx"});
  ShowWindow();
  TRealBoxes boxes;
  ClickNode("Email1");
  ClickValue("Port");
  Type("abc");
  Key(VK_RETURN);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  ASSERT_EQ(Value("Port"), "587");
  SaveScreenArea({form->GetHandle()}, OutputPath("refused-value.png"));
  ClickNode("Emails");
  ASSERT_TRUE(ItemButton("Add Item", true));
  const Captions before = Children("Emails");
  ClickItemButton();
  const Captions after = Children("Emails");
  ASSERT_EQ(after.size(), before.size() + 1);
  ClickNode(after.back());
  ASSERT_EQ(Grid()->GetCells(0, 0), "SMTP Host");
  EXPECT_EQ(Value("SMTP Host"), "");
  TInplaceEdit* editor = Grid()->GetInplaceEditor();
  if (editor && editor->GetVisible()) {
    EXPECT_EQ(editor->GetText(), Grid()->GetCells(Grid()->GetCol(), Grid()->GetRow())) << "a stale editor";
  }
  // What the user sees: the first row's value cell holds no text.
  UpdateAllWindows();
  cairo_surface_t* shot = CaptureWindowSurface(Grid()->GetHandle());
  cairo_surface_flush(shot);
  const TRect cell = Grid()->CellRect(1, 0);
  int ink = 0;
  for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot));
    for (int x = cell.Left + 2; x < cell.Right - 2; ++x) {
      const uint32_t p = row[x];
      ink += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 250;
    }
  }
  cairo_surface_destroy(shot);
  SaveScreenArea({form->GetHandle()}, OutputPath("new-item-after-refusal.png"));
  EXPECT_EQ(ink, 0) << "the new item's empty host shows text";
  // Its editor opens on its own value, and nothing the old editor held reaches a value.
  ClickValue("SMTP Host");
  editor = Grid()->GetInplaceEditor();
  ASSERT_TRUE(editor && editor->GetVisible());
  EXPECT_EQ(editor->GetText(), "");
  Key(VK_ESCAPE);
  EXPECT_EQ(Value("SMTP Host"), "");
  EXPECT_EQ(Value("Port"), "25");
  ClickNode("Email1");
  EXPECT_EQ(Value("Port"), "587");
  EXPECT_EQ(At("ComparisonProject/Emails/Email/Port")->GetText(), "587");
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

}  // namespace

namespace {

// The popup acts on the node under the pointer, the one the right press selected: a press that
// a box refused (a value left unaccepted), or one carried to another node before its release,
// pops nothing up for the node that happens to be selected.
TEST_F(AddRemove, TheTreesPopupActsOnlyOnTheNodeUnderThePointer) {
  const struct {
    const char* Name;
    bool Refused;        // Port holds a text that is no number when the press comes
    bool ReleaseInBox;   // the release comes while the box shows, else after it
    const char* ReleaseOn;
    const char* Selected;  // the node selected afterwards
  } cases[] = {
      {"refused by a box, released while it shows", true, true, "Connection2", "Email1"},
      {"refused by a box, released after it", true, false, "Connection2", "Email1"},
      {"carried to another node", false, false, "Connection1", "Connection2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartWith({"complete.onx"});
    ShowWindow();
    ClickNode("Connection2");
    ClickNode("Email1");
    const Captions emails = Children("Emails"), connections = Children("Connections");
    TPoint releaseAt;
    auto centre = [&](const char* Caption) {
      const TRect r = Node(Caption)->DisplayRect(true);
      return form->TreeView1->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    // Both nodes show: the press lands on Connection2 and the release where the case says.
    form->TreeView1->SetTopItem(Node("Connections"));
    Pump();
    ASSERT_EQ(form->TreeView1->GetSelected()->GetText(), "Email1");
    ASSERT_GT(Node("Connection2")->DisplayRect(true).Height(), 0);
    ASSERT_GT(Node(c.ReleaseOn)->DisplayRect(true).Height(), 0);
    if (c.Refused) {
      ClickValue("Port");
      Type("2x");
    }
    // The box as the program shows it, closed by Return; the release may come inside its loop.
    std::function<void()> release;
    if (c.ReleaseInBox)
      release = [&] {
        InputMouseMove(releaseAt);
        InputMouseUp(mbRight, releaseAt);
      };
    std::optional<TRealBoxes> boxes(std::in_place, release);
    int popups = 0;
    MenuIdleHandler = [&] {
      ++popups;
      CancelMenu();
    };
    const TPoint pressAt = centre("Connection2");
    releaseAt = centre(c.ReleaseOn);
    InputMouseMove(pressAt);
    InputMouseDown(mbRight, pressAt);
    Pump();
    if (!c.ReleaseInBox) {
      InputMouseMove(releaseAt);
      InputMouseUp(mbRight, releaseAt);
      Pump();
    }
    MenuIdleHandler = nullptr;
    EXPECT_EQ(boxes->Texts(), c.Refused ? std::vector<std::string>{"Integer value (number) required!"}
                                        : std::vector<std::string>{});
    boxes.reset();
    EXPECT_EQ(popups, 0) << "a popup for a node the pointer was not on";
    EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), c.Selected);
    EXPECT_EQ(Children("Emails"), emails);
    EXPECT_EQ(Children("Connections"), connections);
    delete form;
    form = nullptr;
    Pump();
  }
}

}  // namespace
