// The help file under data/ is built from the sources beside it with a CHM compiler
// ("chmcmd QuenlowHelp.hhp" in that folder).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "editor/SPHTMLHelp.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/Shell.h"
#include "support/TestSupport.h"

namespace {

// Only joins the path and does not check it, so it can also name a file that is meant to be
// absent, such as Gone.chm. Building on the source directory makes it independent of the working
// directory.
std::string HelpData(const std::string& Name) {
  return std::string(QUENLOW_SOURCE_DIR) + "/tests/editor/help/data/" + Name;
}

// The library name, the viewer and Application are global, so the fixture sets them up afresh for
// each test and puts them back afterwards. Tests here start with the library loaded and
// QuenlowHelp.chm as the application's help file, but with no help window requested yet.
class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetApplication();
    // Has to be set before initialization, which loads the library by this name.
    SPHTMLHelpLibraryName = "libchm.so.1";
    SPHTMLHelpInitialization();
    // A failed ASSERT in SetUp() skips the test body, but TearDown() still runs.
    ASSERT_TRUE(SPHTMLHelpLoaded());
    Application->SetHelpFile(HelpData("QuenlowHelp.chm"));
  }
  // The viewer is registered with the application's help manager, so it is taken out before the
  // application is reset. One test has finalized already by the time this runs, so a second
  // finalization must do no harm.
  void TearDown() override {
    SPHTMLHelpFinalization();
    ResetApplication();
    SPHTMLHelpLibraryName = "libchm.so.1";
  }
  // Both helpers cope with a missing window, so a failed comparison prints a readable value
  // instead of crashing on a null pointer.
  static std::string Text() { return SPHelpWindow() ? SPHelpWindow()->TopicText->GetText() : ""; }
  static std::string Topic() { return SPHelpWindow() ? SPHelpWindow()->GetTopic() : "<no window>"; }
};

TEST_F(HelpViewerTest, HelpMenuShowsTheContentsAndTheDefaultTopic) {
  ShowQuenlowHelpContents();
  THelpWindow* W = SPHelpWindow();
  ASSERT_NE(W, nullptr);
  EXPECT_TRUE(W->GetVisible());
  EXPECT_EQ(W->GetCaption(), "Quenlow Help");
  EXPECT_EQ(Topic(), "intro.htm");
  EXPECT_EQ(Text(), "Welcome to Quenlow\n\nQuenlow edits command-line project files & checks them.");
  TStrings* Items = W->ContentsList->GetItems();
  // The fourth entry is the web link that WebLinksInTheContentsGoToTheBrowser clicks. The leading
  // blanks of the third one show its depth in the contents tree.
  ASSERT_EQ(Items->GetCount(), 4);
  EXPECT_EQ(Items->GetStrings(0), "Introduction");
  EXPECT_EQ(Items->GetStrings(1), "Projects & files");
  EXPECT_EQ(Items->GetStrings(2), "   Project status");
  EXPECT_EQ(W->ContentsList->GetItemIndex(), 0);
  // A picture of the window for a person to look at.
  UpdateAllWindows();
  cairo_surface_t* S = CaptureWindowSurface(W->GetHandle());
  // cairo does not create folders, so the one for the picture has to exist before the write.
  ForceDirectories(ExtractFileDir(OutputPath("helpwindow.png")));
  cairo_surface_write_to_png(S, OutputPath("helpwindow.png").c_str());
  cairo_surface_destroy(S);
  // A second request reuses the window.
  Application->HelpShowTableOfContents();
  EXPECT_EQ(SPHelpWindow(), W);
  // Closing all windows frees it.
  SPHelpViewer()->CloseAllWindows();
  EXPECT_EQ(SPHelpWindow(), nullptr);
}

TEST_F(HelpViewerTest, MenuFallsBackToTheFileBesideTheProgram) {
  // The test program has no help file beside it: the fallback is taken, then reported missing.
  Application->SetHelpFile("");
  TScriptedDialogs Dialogs;
  // The answer is queued before the request, since the warning is raised and answered inside the
  // call below.
  Dialogs.Answer(IDOK);
  ShowQuenlowHelpContents();
  std::string Expected = ExtractFilePath(Application->GetExeName()) + "QuenlowHelp.chm";
  // The fallback path is stored as the application's help file, even though no file is there.
  EXPECT_EQ(Application->GetHelpFile(), Expected);
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Caption, "Warning!");
  EXPECT_EQ(Dialogs.Requests()[0].Text, "The help file " + Expected + " cannot be found.");
  EXPECT_EQ(SPHelpWindow(), nullptr);
}

// Topics, keywords and context numbers lead to the same window. A keyword matches by prefix and
// without regard to case, so "CONN" finds an entry; an unknown keyword or number leads to the
// default topic.
TEST_F(HelpViewerTest, TopicKeywordAndContextRequests) {
  struct Case {
    const char* What;
    std::function<void()> Ask;
    const char* Topic;
    const char* Line;
  } Cases[] = {
      {"topic", [] { Application->HelpJump("status.htm"); }, "status.htm", "The status panel shows six buttons."},
      {"topic with anchor", [] { Application->HelpJump("projects.htm#save"); }, "projects.htm#save", "- Second"},
      {"keyword", [] { Application->HelpKeyword("status"); }, "status.htm", "Project status"},
      {"keyword prefix, any case", [] { Application->HelpKeyword("CONN"); }, "projects.htm", "Save it with File > Save."},
      {"unknown keyword", [] { Application->HelpKeyword("zebra"); }, "intro.htm", "Welcome to Quenlow"},
      {"context", [] { Application->HelpContext(1001); }, "projects.htm", "Projects"},
      {"context 2", [] { Application->HelpContext(1002); }, "status.htm", "Project status"},
      {"unknown context", [] { Application->HelpContext(7); }, "intro.htm", "Welcome to Quenlow"},
  };
  // The cases share one window and their order matters: both unknown requests follow a case that
  // ended on another topic, so finding intro.htm shows that the window really moved there.
  for (const Case& C : Cases) {
    C.Ask();
    EXPECT_NE(Topic().find(C.Topic), std::string::npos) << C.What << ": " << Topic();
    EXPECT_NE(Text().find(C.Line), std::string::npos) << C.What << ": " << Text();
  }
  // A topic the file lacks says so instead of showing nothing.
  Application->HelpJump("nothere.htm");
  EXPECT_EQ(Text(), "The topic nothere.htm is not in the help file.");
  // Topics are addressed as the file name, a blank, two colons and a slash.
  HtmlHelpA(nullptr, (HelpData("QuenlowHelp.chm") + " ::/status.htm").c_str(), HH_DISPLAY_TOPIC, 0);
  EXPECT_EQ(Topic(), "status.htm");
}

TEST_F(HelpViewerTest, WebLinksInTheContentsGoToTheBrowser) {
  TLinkRecorder Links;
  Application->HelpShowTableOfContents();
  THelpWindow* W = SPHelpWindow();
  ASSERT_NE(W, nullptr);
  // Lets the new window handle its pending messages before its rows are measured and clicked.
  Application->ProcessMessages();
  // Clicks 5 pixels from the left edge at half the row's height: a row from 16 to 32 is hit at 24.
  // The input functions take screen coordinates, hence the conversion, and the click takes effect
  // once the messages are processed.
  auto ClickItem = [&](int I) {
    TRect R = W->ContentsList->ItemRect(I);
    TPoint P = W->ContentsList->ClientToScreen({R.Left + 5, (R.Top + R.Bottom) / 2});
    InputMouseMove(P);
    InputMouseDown(mbLeft, P);
    InputMouseUp(mbLeft, P);
    Application->ProcessMessages();
  };
  ClickItem(2);
  EXPECT_EQ(Topic(), "status.htm");
  ClickItem(3);
  EXPECT_EQ(Links.Opened, std::vector<std::string>{"https://example.com/quenlow"});
  EXPECT_EQ(Topic(), "status.htm");  // the window keeps its topic
}

// Covers the answers the viewer, selector and tester give to the help manager, then how a file
// name is resolved. The order of the second part matters, because a file named in a request
// changes what an empty name resolves to afterwards.
TEST_F(HelpViewerTest, ViewerAnswersAndFileResolution) {
  TSPHelpViewer* V = SPHelpViewer();
  ASSERT_NE(V, nullptr);
  EXPECT_EQ(Application->GetHelpManager()->GetViewer(), V);
  EXPECT_EQ(V->ViewerTitle(), "HtmlHelp");
  EXPECT_EQ(V->KeywordMatchCount("anything"), 1);
  // The caller owns the returned list, so it is held in a unique_ptr.
  std::unique_ptr<TStringList> Entries(V->KeywordEntries("Data"));
  ASSERT_EQ(Entries->GetCount(), 1);
  EXPECT_EQ(Entries->GetStrings(0), "HtmlHelp: Data");
  EXPECT_TRUE(V->HasContents());
  EXPECT_TRUE(V->HasTopic("x"));
  EXPECT_TRUE(V->HasContext(3, ""));
  EXPECT_FALSE(V->PassToWinHelp(nullptr, "x.hlp", 1, 0));
  EXPECT_EQ(SPHelpSelector()->ChooseKeywordViewer(nullptr), 0);
  EXPECT_EQ(SPHelpSelector()->ChooseContentsViewer(nullptr), 0);
  TSPHelpTester* T = SPHelpTester();
  ASSERT_NE(T, nullptr);
  EXPECT_FALSE(T->AcceptsLink("a") || T->AcceptsTopic("a") || T->AcceptsContext(1));
  EXPECT_EQ(T->LinkEntries("a"), nullptr);
  EXPECT_EQ(T->HelpFolder("a"), "");
  EXPECT_EQ(T->DefaultFile(), "");

  std::string Good = HelpData("QuenlowHelp.chm"), Gone = HelpData("Gone.chm");
  EXPECT_EQ(V->ResolveHelpFile(Good), Good);
  EXPECT_EQ(V->ResolveHelpFile(Gone), "");
  EXPECT_EQ(V->ResolveHelpFile(""), Good);  // the application's file
  // A missing file named by the manager is not replaced by the application's.
  TScriptedDialogs Dialogs;
  Dialogs.Answer(IDOK);
  // The viewer remembers this name. An empty name gave the application's file a few lines above;
  // from here it resolves to nothing, until a request names another file.
  V->ShowTableOfContents(Gone);
  EXPECT_EQ(V->ResolveHelpFile(""), "");
  EXPECT_EQ(SPHelpWindow(), nullptr);
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Text, "The help file " + Gone + " cannot be found.");
  // Context help with an existing file name opens that file.
  V->ShowContext(Good, 1002);
  EXPECT_EQ(Topic(), "status.htm");
}

TEST_F(HelpViewerTest, UnreadableFileIsReported) {
  std::string Bad = OutputPath("NotAHelpFile.chm");
  ForceDirectories(ExtractFileDir(Bad));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the viewer opens it.
  std::ofstream(Bad) << "this is not a help file";
  Application->SetHelpFile(Bad);
  TScriptedDialogs Dialogs;
  Dialogs.Answer(IDOK);
  Application->HelpShowTableOfContents();
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Caption, "Warning!");
  // The file exists, so the message says "read" where a missing file gives "found".
  EXPECT_EQ(Dialogs.Requests()[0].Text, "The help file " + Bad + " cannot be read.");
  EXPECT_EQ(SPHelpWindow(), nullptr);
}

// Asked straight through the library's entry point, a name that is no regular file is refused
// at once: a named pipe with no writer would otherwise hold the program waiting.
TEST_F(HelpViewerTest, ANameThatIsNoRegularFileIsRefusedAtOnce) {
  std::string Dir = OutputPath("NotRegularHelp");
  ForceDirectories(Dir);
  std::string Pipe = Dir + "/pipe.chm";
  // mkfifo() fails if the name exists, so a pipe left by an interrupted run is removed first.
  unlink(Pipe.c_str());
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  // A pipe, a folder and a device that yields bytes without end. The explicit std::string gives
  // the braced list a single element type, without which it could not be deduced.
  for (const std::string& Name : {Pipe, Dir, std::string("/dev/zero")}) {
    SCOPED_TRACE(Name);
    // Created anew for each name, so the count of one below applies to that name alone.
    TScriptedDialogs Dialogs;
    Dialogs.Answer(IDOK);
    EXPECT_EQ(HtmlHelpA(nullptr, Name.c_str(), HH_DISPLAY_TOC, 0), nullptr);
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    EXPECT_EQ(Dialogs.Requests()[0].Text, "The help file " + Name + " cannot be read.");
    EXPECT_EQ(SPHelpWindow(), nullptr);
  }
  unlink(Pipe.c_str());
}

// Finalizes while a window is open: the window goes as well, and later help requests return false.
TEST_F(HelpViewerTest, FinalizationUnregistersTheViewer) {
  Application->HelpShowTableOfContents();
  ASSERT_NE(SPHelpWindow(), nullptr);
  SPHTMLHelpFinalization();
  EXPECT_EQ(SPHelpWindow(), nullptr);
  EXPECT_EQ(Application->GetHelpManager()->GetViewer(), nullptr);
  EXPECT_FALSE(SPHTMLHelpLoaded());
  EXPECT_FALSE(Application->HelpShowTableOfContents());
}

// Does not use the fixture, whose SetUp() would load the real library. It therefore resets the
// application and the library name itself.
TEST(HelpLibraryTest, MissingLibraryWarnsAndRegistersNothing) {
  ResetApplication();
  SPHTMLHelpLibraryName = "libno-such-help-library.so.0";
  {
    TScriptedDialogs Dialogs;
    Dialogs.Answer(IDOK);
    SPHTMLHelpInitialization();
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    const TDialogRequest& R = Dialogs.Requests()[0];
    EXPECT_EQ(R.Caption, "Warning!");
    EXPECT_EQ(R.Text,
              "Unable to view HTML help (*.chm). Update windows help system. Get new \"HHCTRL.OCX\" library.");
    EXPECT_EQ(R.Type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
  }
  EXPECT_FALSE(SPHTMLHelpLoaded());
  EXPECT_EQ(SPHelpViewer(), nullptr);
  EXPECT_EQ(Application->GetHelpManager()->GetViewer(), nullptr);
  // With a good help file set, the false and null results below can come only from the missing
  // library.
  Application->SetHelpFile(HelpData("QuenlowHelp.chm"));
  EXPECT_FALSE(Application->HelpShowTableOfContents());
  EXPECT_EQ(HtmlHelpA(nullptr, HelpData("QuenlowHelp.chm").c_str(), HH_DISPLAY_TOC, 0), nullptr);
  SPHTMLHelpFinalization();
  // Restores the global name for whichever test runs next.
  SPHTMLHelpLibraryName = "libchm.so.1";
  ResetApplication();
}

// Paragraphs are parted by an empty line, <br> gives one line break, and runs of white space
// shrink to one blank. Head, style, script and comment contents vanish, and an unclosed tag is
// dropped. An entity is decoded only if its ";" is at most 10 characters after the "&": in
// "&#00000066;" it is the 10th and gives "B", in "&#000000067;" the 11th, so the text stays as
// written.
TEST(HelpTextTest, HtmlBecomesReadableText) {
  struct Case {
    const char* Html;
    const char* Text;
  } Cases[] = {
      {"<p>One</p><p>Two</p>", "One\n\nTwo"},
      {"a<br>b<BR/>c", "a\nb\nc"},
      {"<ul><li>x</li><li>y</li></ul>", "- x\n- y"},
      {"<head><title>T</title><style>p{}</style></head><body>Body <!-- note --> text</body>", "Body text"},
      {"<script>if (a < b) x();</script>After", "After"},
      {"&lt;tag&gt; &amp; &quot;q&quot; &#65;&#x42; &nbsp;x &bogus; & alone", "<tag> & \"q\" AB x &bogus; & alone"},
      {"&#65;&#00000066; &#000000067; &&amp; &&&", "AB &#000000067; && &&&"},  // ";" within 10
      {"caf\xE9", "caf\xC3\xA9"},  // Latin-1 text becomes UTF-8
      {"  spread \n\n  over\tlines  ", "spread over lines"},
      {"<p>unclosed <b", "unclosed"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(HelpHtmlToText(C.Html), C.Text) << C.Html;
  }
}

// An entry's level is the number of open lists less one, so "Inner" in the second list has level
// 1. Values may be in double, single or no quotes, and tag and parameter names ignore case. The
// first Local wins over a second, and an object without a Name, like the last one, gives no entry.
TEST(HelpTextTest, SitemapEntriesWithLevels) {
  auto E = ParseHelpSitemap(
      "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A &amp; B\">"
      "<param name='Local' value='a.htm'></OBJECT><UL><LI><object><PARAM NAME=name VALUE=Inner>"
      "<param name=\"Local\" value=\"dir\\in.htm\"><param name=\"Local\" value=\"second.htm\"></object></UL>"
      "<LI><OBJECT><param name=\"ImageNumber\" value=\"1\"></OBJECT></UL>");
  ASSERT_EQ(E.size(), 2u);
  EXPECT_EQ(E[0].Name, "A & B");
  EXPECT_EQ(E[0].Local, "a.htm");
  EXPECT_EQ(E[0].Level, 0);
  EXPECT_EQ(E[1].Name, "Inner");
  EXPECT_EQ(E[1].Local, "dir\\in.htm");
  EXPECT_EQ(E[1].Level, 1);
  // Lists nested without end give their entries the deepest level, no deeper.
  std::string Deep;
  // By plain count this entry would have level 99999; it is held at MaxHelpEntryLevel. The closing
  // tags then bring the depth back, so "Top" is at level 0 again.
  for (int I = 0; I < 100000; ++I) Deep += "<ul>";
  Deep += "<li><object><param name=\"Name\" value=\"Deep\"></object>";
  for (int I = 0; I < 100000; ++I) Deep += "</ul>";
  Deep += "<ul><li><object><param name=\"Name\" value=\"Top\"></object></ul>";
  E = ParseHelpSitemap(Deep);
  ASSERT_EQ(E.size(), 2u);
  EXPECT_EQ(E[0].Level, MaxHelpEntryLevel);
  EXPECT_EQ(E[1].Level, 0);
}

}  // namespace
