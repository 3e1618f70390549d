// The project status as a user sees it: the six boxes, the problem list and its jumps, and the
// flow diagram drawn between the boxes.
#include <gtest/gtest.h>

#include <cairo.h>

#include "editor/GDIGraphics.h"
#include "editor/Unit2.h"
#include "grid/AdvGrid.h"
#include "platform/graphics/GdiPlus.h"
#include "tests/support/PixelSupport.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"
#include "tests/editor/window/ItemSupport.h"


namespace {

class Status : public ItemWindow {
 protected:
  struct Problem {
    std::string Number, Message, Caption;
    bool operator==(const Problem& O) const {
      return Number == O.Number && Message == O.Message && Caption == O.Caption;
    }
    friend void PrintTo(const Problem& P, std::ostream* Out) {
      *Out << "{" << P.Number << ", \"" << P.Message << "\", " << P.Caption << "}";
    }
  };
  std::vector<Problem> Problems() const {
    std::vector<Problem> out;
    TAdvStringGrid* list = form->AdvStringGrid2;
  list->SetHeight(120);  // room for the rows clicked
  Pump();
    for (Integer r = 0; r < list->GetRowCount(); ++r) {
      const TForm2::TProblemCaption* kept = form->ProblemCaptionAt(1, r);
      out.push_back({list->GetCells(0, r), list->GetCells(1, r), kept ? kept->Caption : "(none)"});
    }
    return out;
  }
  // The states and pictures of the six boxes, in the order Connection1 ... Emails.
  std::vector<std::string> States() const {
    return {form->Connection1Status, form->Connection2Status, form->StructureStatus,
            form->DataStatus,        form->ReportsStatus,     form->EmailsStatus};
  }
  std::vector<std::string> Pictures() const {
    return {BoxPicture(form->Connection1), BoxPicture(form->Connection2), BoxPicture(form->Structure),
            BoxPicture(form->Data),        BoxPicture(form->Reports),     BoxPicture(form->Emails)};
  }
};

const std::vector<std::string> AllValid(6, "activeValid");
const std::vector<std::string> BasePictures = {"CON", "CON", "STRUCT", "DATA", "REP", "EMAILS"};

TEST_F(Status, ACompleteProjectIsOkAndMayRun) {
  StartWith({"complete.onx"});
  ShowWindow();
  EXPECT_EQ(Problems(), (std::vector<Problem>{{"", "The Project is ok.", "(none)"}}));
  EXPECT_EQ(States(), AllValid);
  EXPECT_EQ(Pictures(), BasePictures);
  EXPECT_TRUE(form->RunScript1->GetEnabled());
}

TEST_F(Status, AnEmptyTreeIsNoProjectThatCouldRun) {
  StartWith({});
  form->RefreshProjectStatus();
  EXPECT_EQ(Problems(), (std::vector<Problem>{{"", "", "(none)"}}));
  EXPECT_FALSE(form->RunScript1->GetEnabled());
  EXPECT_EQ(States(), AllValid);
}

TEST_F(Status, AFaultyProjectListsEveryProblemNumbered) {
  Copy("problems.onx");
  StartWith({"problems.onx"});
  ShowWindow();
  const std::vector<Problem> expected = {
      {"1", "No Database defined for Connection1!", "Connection1"},
      {"2", "No Report Type specified for Report1!", "Report1"},
      {"3", "No Output Type specified for Report1!", "Report1"},
      {"4", "No Filename specified for Report2!", "Report2"},
      {"5", "No Side specified for Report2!", "Report2"},
      {"6", "No Host specified for Email1!", "Email1"},
      {"7", "No Recipient specified for Email1!", "Email1"},
      {"8", "No Sender specified for Email1!", "Email1"},
  };
  EXPECT_EQ(Problems(), expected);
  EXPECT_EQ(States(), (std::vector<std::string>{"activeInvalid", "activeValid", "activeValid", "inactive",
                                                "activeInvalid", "activeInvalid"}));
  EXPECT_EQ(Pictures(), (std::vector<std::string>{"CONBROK", "CON", "STRUCT", "DATAIA", "REPBROK", "EMAILSBROK"}));
  EXPECT_FALSE(form->RunScript1->GetEnabled());
  // The check switched the data comparison off for good.
  EXPECT_FALSE(Active("Data"));
  EXPECT_TRUE(Active("Structure"));

  // Mending the connection in the grid clears its problem at once; the data comparison stays
  // off until the user turns it on again.
  ClickNode("Connection1");
  ClickValue("Database");
  Type("sales");
  Key(VK_RETURN);
  EXPECT_EQ(Problems().front().Message, "No Report Type specified for Report1!");
  EXPECT_EQ(form->Connection1Status, "activeValid");
  EXPECT_EQ(form->DataStatus, "inactive");
}

TEST_F(Status, ConnectionFindings) {
  StartWith({"complete.onx"});
  ShowWindow();
  TScriptedDialogs dialogs;
  struct Case {
    const char* Name;
    Byte Active1, Active2;
    std::vector<std::pair<std::string, std::string>> Fields1, Fields2;
    std::vector<std::string> States;  // Connection1, Connection2, Structure, Data
    std::vector<Problem> Rows;
    const char* Box;  // the message box shown during the check, if any
  };
  const char* const sides =
      "The 2 connections must have different sides (one is A and one is B). To analyse one database only delete or "
      "deactivate one connection!";
  const Case cases[] = {
      {"both inactive", 0, 0, {}, {},
       {"inactive", "inactive", "inactive", "inactive"},
       {{"1", "You need to define at least 1 active Connection!", "Connections"},
        {"2", "Structure and/or Data need to be defined and active!", "Data"}},
       nullptr},
      {"one active and valid", 1, 0, {}, {},
       {"activeValid", "inactive", "activeValid", "inactive"}, {}, nullptr},
      {"one active without fields (wording A)", 0, 1, {}, {{"Offline", ""}},
       {"inactive", "activeInvalid", "inactive", "inactive"},
       {{"1", "No Connection defined (Connect, Offline or a manual connection with Server and Database plus User and "
              "Password if needed) for Connection2!", "Connection2"},
        {"2", "Structure and/or Data need to be defined and active!", "Data"}},
       nullptr},
      {"both active, same sides", 1, 1, {{"Side", "a"}}, {{"Side", "A"}},
       {"activeInvalid", "activeInvalid", "inactive", "inactive"},
       {{"1", sides, "Connections"}, {"2", "Structure and/or Data need to be defined and active!", "Data"}},
       nullptr},
      {"both active, wording B", 1, 1, {{"Database", ""}}, {{"Offline", ""}, {"Side", "x"}},
       {"activeInvalid", "activeInvalid", "inactive", "inactive"},
       {{"1", "No Database defined for Connection1!", "Connection1"},
        {"2", "No Side (A or B) specified for Connection2!", "Connection2"},
        {"3", "No Connection (Connect, Offline or a manual connection with Server and Database plus User and "
              "Password if needed) defined for Connection2!", "Connection2"},
        {"4", "Structure and/or Data need to be defined and active!", "Data"}},
       nullptr},
      {"server missing", 1, 1, {{"ServerName", ""}}, {},
       {"activeInvalid", "activeValid", "activeValid", "inactive"},
       {{"1", "No Server defined for Connection1!", "Connection1"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    form->OpenProjectFile(Path("complete.onx"));
    SetFields(0, c.Fields1);
    SetFields(1, c.Fields2);
    TForm2::NodeInfo(Node("Connection1"))->Active = c.Active1;
    TForm2::NodeInfo(Node("Connection2"))->Active = c.Active2;
    form->RefreshProjectStatus();
    const std::vector<std::string> states = States();
    EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 4), c.States);
    std::vector<Problem> rows = c.Rows;
    if (rows.empty()) rows = {{"", "The Project is ok.", "(none)"}};
    EXPECT_EQ(Problems(), rows);
    // Reports and e-mails need a comparison.
    EXPECT_EQ(Active("Reports"), c.States[2] == "activeValid");
  }

  // A connection of an active pair without any Side element: a box says so during the check.
  form->OpenProjectFile(Path("complete.onx"));
  Connection(1)->RemoveChild(form->FindDescendantByName(Connection(1), "Side"));
  dialogs.Answer(mrOk);
  form->RefreshProjectStatus();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].Text, "no side for Connection2");
  EXPECT_EQ(Problems().front().Message, "No Side (A or B) specified for Connection2!");
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(Status, ReportsAndEmailsNeedItems) {
  StartWith({"complete.onx"});
  ShowWindow();
  // Removing the only report and e-mail leaves their groups empty and inactive (the mail
  // server settings go first: they are no item of their own).
  Node("Mail Server")->Delete();
  for (const char* item : {"Report1", "Email1"}) {
    ClickNode(item);
    ClickAt(ToolButtonControl(form->btnAddRemoveItem));
  }
  EXPECT_EQ(Problems(), (std::vector<Problem>{{"", "The Project is ok.", "(none)"}}));
  EXPECT_EQ(form->ReportsStatus, "inactive");
  EXPECT_EQ(BoxPicture(form->Emails), "EMAILSIA");
  // Active again, each empty group is a problem.
  for (const char* group : {"Reports", "Emails"}) {
    ClickNode(group);
    ClickAt(form->chkGridActive);
  }
  EXPECT_EQ(Problems(),
            (std::vector<Problem>{
                {"1", "One or more Reports need to be defined or the Reports element has to be deactivated!", "Reports"},
                {"2", "One or more Emails need to be defined or the Emails element has to be deactivated!", "Emails"}}));
  EXPECT_EQ(BoxPicture(form->Reports), "REPBROK");
  EXPECT_EQ(BoxPicture(form->Emails), "EMAILSBROK");
  EXPECT_FALSE(form->RunScript1->GetEnabled());
}

TEST_F(Status, DoubleClickAProblemOrClickABoxToSelectItsElement) {
  Copy("problems.onx");
  StartWith({"problems.onx"});
  ShowWindow();
  TAdvStringGrid* list = form->AdvStringGrid2;
  list->SetHeight(120);  // room for the rows clicked
  Pump();
  auto doubleClick = [&](Integer Col, Integer Row) {
    const TRect r = list->CellRect(Col, Row);
    const TPoint at = list->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    for (int i = 0; i < 2; ++i) {
      InputMouseDown(mbLeft, at);
      InputMouseUp(mbLeft, at);
    }
    Pump();
  };
  doubleClick(1, 3);  // "No Filename specified for Report2!"
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Report2");
  EXPECT_EQ(form->GetDescriptionCaption(), "Report2 Element Description");
  // The number column keeps nothing.
  doubleClick(0, 0);
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Report2");
  doubleClick(1, 0);
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Connection1");

  ClickAt(BoxControl(form->Structure));
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Structure");
  ClickAt(BoxControl(form->Emails));
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Emails");
  // Box names match captions exactly.
  Node("Structure")->SetText("structure");
  ClickAt(BoxControl(form->Structure));
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Emails");
}

// The list as the window lays it out, 45 pixels high: a row shown in part scrolls into view
// under the press. A click selects the row it pressed, a double click acts on the row of its
// first press, and a double click below the last row is on no row.
TEST_F(Status, DoubleClickEachProblemOfTheShortListScrolledOrNot) {
  Copy("problems.onx");
  StartWith({"problems.onx"});
  ShowWindow();
  TAdvStringGrid* const list = form->AdvStringGrid2;
  ASSERT_EQ(list->GetHeight(), 45);
  std::vector<std::string> owners;
  for (Integer r = 0; r < list->GetRowCount(); ++r) {
    const TForm2::TProblemCaption* kept = form->ProblemCaptionAt(1, r);
    ASSERT_TRUE(kept) << r;
    owners.push_back(kept->Caption);
  }
  ASSERT_GE(owners.size(), 4u);
  ASSERT_EQ(owners[0], "Connection1");
  // The middle of what shows of a row; none when nothing of it shows.
  auto shown = [&](Integer Row, TPoint& At, bool& InPart) {
    const TRect r = list->CellRect(1, Row);
    const int bottom = std::min<int>(r.Bottom, list->GetClientHeight());
    if (r.Right <= r.Left || bottom - r.Top < 4) return false;
    InPart = r.Height() < list->GetRowHeights(Row);
    At = list->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + bottom) / 2});
    return true;
  };
  int inPart = 0, cases = 0;
  for (Integer row = 0; row < list->GetRowCount(); ++row)
    for (Integer top = std::max<Integer>(0, row - 2); top <= row; ++top) {
      SCOPED_TRACE("row " + std::to_string(row) + ", top row " + std::to_string(top));
      ClickNode("Structure");
      list->SetTopRow(top);
      Pump();
      if (list->GetTopRow() != top) continue;  // the list does not scroll that far
      TPoint p;
      bool part = false;
      if (!shown(row, p, part)) continue;
      ++cases;
      inPart += part;
      // A click alone selects the pressed row, scrolled into view or not.
      InputMouseMove(p);
      InputMouseDown(mbLeft, p);
      InputMouseUp(mbLeft, p);
      Pump();
      EXPECT_EQ(list->GetRow(), row) << "the click";
      EXPECT_EQ(list->GetSelection().Top, row) << "the click";
      EXPECT_EQ(list->GetSelection().Bottom, row) << "the click";
      EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Structure");
      // The second click of a double click, at the same point, acts on that row.
      InputMouseDown(mbLeft, p);
      InputMouseUp(mbLeft, p);
      Pump();
      EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), owners[static_cast<size_t>(row)]);
    }
  EXPECT_GE(cases, static_cast<int>(owners.size()));
  EXPECT_GE(inPart, 2) << "rows shown in part";
  // Below the last row (the list scrolled to its end shows empty space under it) is no row.
  list->SetHeight(list->GetRowCount() * (list->GetRowHeights(0) + 1) + 40);
  list->SetTopRow(0);
  Pump();
  ClickNode("Structure");
  const TRect last = list->CellRect(1, list->GetRowCount() - 1);
  ASSERT_LT(last.Bottom + 10, list->GetClientHeight());
  const TPoint below = list->ClientToScreen({(last.Left + last.Right) / 2, last.Bottom + 8});
  for (int i = 0; i < 2; ++i) {
    InputMouseDown(mbLeft, below);
    InputMouseUp(mbLeft, below);
  }
  Pump();
  EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Structure") << "a double click on no row";
}

// Projects of more problems than one block of the list's rows holds, and past each size where
// the rows' store changes its layout: every problem keeps its row, its number and its element,
// and the last one scrolls into view and leads to its element.
TEST_F(Status, ProblemListsPastEachBlockOfRows) {
  const std::string complete = Read("complete.onx");
  const size_t from = complete.find("<Reports>"), to = complete.find("</Reports>");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  bool started = false;
  for (const int count : {511, 512, 513, 600, 1025}) {
    SCOPED_TRACE(std::to_string(count) + " problems");
    // Reports of a type but no output type: one problem each, in order.
    std::string reports = "<Reports>\n";
    for (int i = 0; i < count; ++i) reports += "<Report>\n<Name>Detailed Comparison Report</Name>\n</Report>\n";
    const std::string name = "reports-" + std::to_string(count) + ".onx";
    Write(name, complete.substr(0, from) + reports + complete.substr(to));
    if (!started) {
      StartWith({name});
      ShowWindow();
      started = true;
    } else {
      form->OpenProjectFile(Path(name));
      Pump();
    }
    TAdvStringGrid* const problems = form->AdvStringGrid2;
    ASSERT_EQ(problems->GetRowCount(), count);
    for (Integer r = 0; r < count; ++r) {
      const std::string n = std::to_string(r + 1), caption = "Report" + n;
      const TForm2::TProblemCaption* kept = form->ProblemCaptionAt(1, r);
      const Problem got{problems->GetCells(0, r), problems->GetCells(1, r), kept ? kept->Caption : "(none)"};
      const Problem want{n, "No Output Type specified for " + caption + "!", caption};
      if (got == want) continue;
      EXPECT_EQ(got, want) << "row " << r;
      break;
    }
    EXPECT_FALSE(form->RunScript1->GetEnabled());
    // The user scrolls the list to its end, clicks the last problem and double-clicks it.
    problems->SetTopRow(0);
    Pump();
    problems->Perform(WM_VSCROLL, MakeWParam(SB_BOTTOM, 0), 0);
    Pump();
    UpdateAllWindows();
    const TRect last = problems->CellRect(1, count - 1);
    ASSERT_GT(last.Height(), 4) << "the last problem is in view";
    ASSERT_LE(last.Bottom, problems->GetClientHeight() + 1);
    const TPoint end = problems->ClientToScreen({(last.Left + last.Right) / 2, (last.Top + last.Bottom) / 2});
    InputMouseDown(mbLeft, end);
    InputMouseUp(mbLeft, end);
    Pump();
    EXPECT_EQ(problems->GetRow(), count - 1);
    EXPECT_EQ(problems->GetCells(1, problems->GetRow()), "No Output Type specified for Report" + std::to_string(count) + "!");
    InputMouseDown(mbLeft, end);
    InputMouseUp(mbLeft, end);
    Pump();
    EXPECT_EQ(form->TreeView1->GetSelected()->GetText(), "Report" + std::to_string(count));
  }
}

}  // namespace

namespace {

// The pixel at (X, Y) of a captured window, as red, green and blue.
struct TRGB {
  int R, G, B;
};
TRGB PixelAt(cairo_surface_t* S, int X, int Y) {
  cairo_surface_flush(S);
  const unsigned char* row = cairo_image_surface_get_data(S) + Y * cairo_image_surface_get_stride(S);
  const uint32_t p = reinterpret_cast<const uint32_t*>(row)[X];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

class StatusDiagram : public Status {
 protected:
  // The diagram panel as painted, saved for a person to look at.
  cairo_surface_t* Capture(const std::string& Png) {
    HWND status = PanelControl(form->AdvPanel4)->GetHandle();
    UpdateAllWindows();
    EXPECT_TRUE(SaveWindowToPNG(status, OutputPath(Png)));
    return CaptureWindowSurface(PanelControl(form->AdvPanel5)->GetHandle());
  }
};

// The diagram's one colour, the green of the status buttons, is the line; the panel's lighter
// shades are the background.
bool OnLine(cairo_surface_t* S, int X, int Y) {
  const TRGB p = PixelAt(S, X, Y);
  return std::abs(p.R - 177) + std::abs(p.G - 192) + std::abs(p.B - 140) <= 12;
}
bool OffLine(cairo_surface_t* S, int X, int Y) {
  const TRGB p = PixelAt(S, X, Y);
  return std::abs(p.R - 177) + std::abs(p.G - 192) + std::abs(p.B - 140) >= 40;
}

TEST_F(StatusDiagram, BothConnectionsFeedTheFramedComparisonsAndBothOutputs) {
  StartWith({"complete.onx"});
  ShowWindow();
  cairo_surface_t* s = Capture("status-ok.png");
  EXPECT_TRUE(OnLine(s, 356, 56));  // the frame's left edge
  EXPECT_TRUE(OnLine(s, 382, 56));  // the bar between structure and data
  EXPECT_TRUE(OnLine(s, 284, 40));  // Connection1 to the frame
  EXPECT_TRUE(OnLine(s, 284, 72));  // Connection2 to the frame
  EXPECT_TRUE(OnLine(s, 478, 40));  // the frame to Reports
  EXPECT_TRUE(OnLine(s, 470, 70));  // the frame to Emails
  EXPECT_TRUE(OffLine(s, 300, 60));
  cairo_surface_destroy(s);

  // Comparisons off: the frame and the connection arrows stay, the bar and the outputs go.
  SetActive("Structure", false);
  SetActive("Data", false);
  form->RefreshProjectStatus();
  s = Capture("status-no-comparison.png");
  for (auto [x, y] : {std::pair{356, 56}, {284, 40}, {284, 72}}) EXPECT_TRUE(OnLine(s, x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{382, 56}, {478, 40}, {470, 70}}) EXPECT_TRUE(OffLine(s, x, y)) << x << "," << y;
  cairo_surface_destroy(s);

  // Connection2 off: one level arrow into Structure, and Structure feeds both outputs.
  form->OpenProjectFile(Path("complete.onx"));
  SetActive("Connection2", false);
  form->RefreshProjectStatus();
  ASSERT_EQ(form->DataStatus, "inactive");
  s = Capture("status-one-connection.png");
  for (auto [x, y] : {std::pair{290, 28}, {470, 25}, {470, 57}}) EXPECT_TRUE(OnLine(s, x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{356, 56}, {284, 40}, {300, 52}}) EXPECT_TRUE(OffLine(s, x, y)) << x << "," << y;
  cairo_surface_destroy(s);
}

TEST_F(StatusDiagram, OneValidConnectionFeedsStructureOnly) {
  Copy("problems.onx");
  StartWith({"problems.onx"});
  ShowWindow();
  cairo_surface_t* s = Capture("status-faulty.png");
  EXPECT_TRUE(OnLine(s, 300, 52));  // Connection2 to Structure
  EXPECT_TRUE(OnLine(s, 470, 25));  // Structure to Reports
  EXPECT_TRUE(OnLine(s, 470, 57));  // Structure to Emails
  for (auto [x, y] : {std::pair{356, 56}, {382, 56}, {284, 40}, {478, 40}}) EXPECT_TRUE(OffLine(s, x, y)) << x << "," << y;
  cairo_surface_destroy(s);

  // Without an active connection nothing is drawn at all.
  for (const char* c : {"Connection1", "Connection2"}) TForm2::NodeInfo(Node(c))->Active = 0;
  form->RefreshProjectStatus();
  s = Capture("status-no-connection.png");
  for (auto [x, y] : {std::pair{356, 56}, {300, 52}, {470, 25}, {470, 57}, {284, 40}}) EXPECT_TRUE(OffLine(s, x, y)) << x << "," << y;
  cairo_surface_destroy(s);
}

TEST(StatusShapes, AngleFromTheHorizontal) {
  GDIGraphics::Arrow a(nullptr);
  a.SetPoints(10, 10, 10, 50);
  EXPECT_DOUBLE_EQ(static_cast<double>(a.Angle), 90.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(a.Length), 40.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(a.HeadSize), 20.0);
  a.SetPoints(216, 28, 353, 51);
  EXPECT_NEAR(static_cast<double>(a.Angle), 9.53, 0.01);
  GDIGraphics::PathLine level(nullptr);
  level.SetPoints(0, 5, 30, 5);
  EXPECT_EQ(level.Angle, 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(level.Length), 30.0);
}

TEST(StatusShapes, ArrowsPointAtTheirEnd) {
  // Down-right, up-right and level: the tip is at the end point, the tail at the start.
  for (auto [x2, y2] : {std::pair{90, 70}, {90, 10}, {90, 40}}) {
    TBitmap b;
    b.SetSize(100, 80);
    b.GetCanvas()->GetBrush()->SetColor(clWhite);
    b.GetCanvas()->FillRect(Rect(0, 0, 100, 80));
    {
      TGPGraphics g(b.GetCanvas());
      g.SetSmoothingMode(SmoothingModeAntiAlias);
      const TGPPen pen(MakeColor(255, 0, 0, 0), 2.0f);
      GDIGraphics::Arrow a(nullptr);
      a.SetPoints(10, 40, x2, y2);
      a.Draw(&g, &pen);
    }
    const TRect ink = InkBounds(&b, clWhite);
    SCOPED_TRACE(std::to_string(x2) + "," + std::to_string(y2));
    EXPECT_NEAR(ink.Left, 10, 2);
    // The pen's mitred join runs a few pixels past the sharp tip.
    EXPECT_NEAR(ink.Right, x2 + 1, 6);
    if (y2 == 40) {
      EXPECT_LE(ink.Height(), 12);  // 8 pixels of head and the pen
    } else {
      EXPECT_NEAR(y2 > 40 ? ink.Bottom : ink.Top, y2 > 40 ? y2 + 1 : y2, 6);
    }
    b.SaveToPNGFile(OutputPath("status-arrow-" + std::to_string(y2) + ".png"));
  }
}

}  // namespace
