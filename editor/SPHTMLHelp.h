// The help viewer: every help request of the application (contents, keyword, topic, context)
// is answered from the compiled help file "QuenlowHelp.chm", read with chmlib, which is loaded
// at run time. Topics are shown as text in a help window of ours; web links in the contents go
// to the desktop's browser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"

// Help commands.
enum : unsigned { HH_DISPLAY_TOPIC = 0, HH_DISPLAY_TOC = 1, HH_DISPLAY_INDEX = 2, HH_HELP_CONTEXT = 15, HH_CLOSE_ALL = 18 };

// The shared object that reads help files; tests point it elsewhere before the initialisation.
extern std::string SPHTMLHelpLibraryName;

// One entry of the help file's contents or index.
struct THelpEntry {
  std::string Name;
  std::string Local;  // topic path inside the file, or a web link
  int Level = 0;
};
// The deepest level an entry is given: the contents list indents by level, and a file that
// nests lists without end must not make each entry's line grow with it.
constexpr int MaxHelpEntryLevel = 32;

// What the help library makes of a help file.
class THelpFileData {
 public:
  std::string FileName;
  std::string Title;
  std::string DefaultTopic;
  std::vector<THelpEntry> Contents;
  std::vector<THelpEntry> Index;
  // Context number -> topic.
  std::vector<std::pair<uint32_t, std::string>> Contexts;
  // The topic's bytes ("" when the file holds no such topic).
  std::string ReadTopic(const std::string& Topic) const;
  std::string TopicForContext(uint32_t Context) const;
  ~THelpFileData();
  void* Handle = nullptr;  // the library's file handle
};

// The window the help is shown in: the contents on the left, the topic's text on the right.
class THelpWindow : public TForm {
 public:
  THelpWindow(TComponent* AOwner, std::shared_ptr<THelpFileData> Data);
  ~THelpWindow() override;
  std::string ClassName() const override { return "THelpWindow"; }
  // Shows a topic of the file (a web link goes to the browser instead).
  void ShowTopic(const std::string& Topic);
  const std::string& GetTopic() const { return Topic_; }
  const std::string& GetFileName() const { return Data_->FileName; }
  TListBox* ContentsList = nullptr;
  TMemo* TopicText = nullptr;

 private:
  void ContentsClick(TObject* Sender);
  std::shared_ptr<THelpFileData> Data_;
  std::string Topic_;
};

// The plain text of an HTML topic: tags dropped, blocks and line breaks kept as lines,
// entities decoded, scripts, styles and the head left out.
std::string HelpHtmlToText(const std::string& Html);
// The entries of a sitemap file (contents .hhc or index .hhk) with their nesting level.
std::vector<THelpEntry> ParseHelpSitemap(const std::string& Html);

// The entry point of the help library: shows the help window for a command. File is the help
// file, for HH_DISPLAY_TOPIC followed by " ::/" and the topic; Data is the keyword text
// (HH_DISPLAY_INDEX, a const char*) or the context number (HH_HELP_CONTEXT). Returns the help
// window, or null.
HWND HtmlHelpA(HWND Caller, const char* File, unsigned Command, uintptr_t Data);
// The open help window, null when none.
THelpWindow* SPHelpWindow();

class TSPHelpViewer : public IHelpViewer {
 public:
  // The file to show: FileName; when empty, the help manager's current file; when that is
  // empty too, the application's. "" when that file does not exist.
  std::string ResolveHelpFile(const std::string& FileName) const;

  std::string ViewerTitle() const;
  int KeywordMatchCount(const std::string& Keyword) const;
  // A new list the caller frees.
  TStringList* KeywordEntries(const std::string& Keyword) const;
  bool HasContents() const { return true; }
  void OpenContents();
  void OpenKeyword(const std::string& Keyword);
  void SetViewerNumber(int Number) { ViewerNumber = Number; }
  void CloseAllWindows();
  void Detach();
  bool HasTopic(const std::string&) const { return true; }
  void OpenTopic(const std::string& Topic);
  bool HasContext(int, const std::string&) const { return true; }
  void OpenContext(int Context, const std::string& FileName);
  bool PassToWinHelp(HWND, const std::string&, unsigned, uintptr_t) const { return false; }
  void Unregister();

  int ViewerNumber = 0;
  THelpManager* HelpManager = nullptr;

  // The framework's help manager calls these with its current help file.
  std::string GetViewerName() override { return ViewerTitle(); }
  bool ShowTableOfContents(const std::string& HelpFile) override;
  bool ShowKeyword(const std::string& HelpFile, const std::string& Keyword) override;
  bool ShowTopic(const std::string& HelpFile, const std::string& Topic) override;
  bool ShowContext(const std::string& HelpFile, int Context) override;
  void CloseAll() override { CloseAllWindows(); }

 private:
  HWND CallerWindow() const;
  // A request for a file that resolved to nothing tells the user which file is missing.
  void Missing(const std::string& FileName) const;
  std::string ManagerFile_;
};

// Always picks our viewer.
class TSPHelpSelector {
 public:
  int ChooseKeywordViewer(TStrings* Viewers) const;
  int ChooseContentsViewer(TStrings* Viewers) const;
};

// Makes the old-style help viewer decline everything.
class TSPHelpTester {
 public:
  bool AcceptsLink(const std::string&) const { return false; }
  bool AcceptsTopic(const std::string&) const { return false; }
  bool AcceptsContext(int) const { return false; }
  TStringList* LinkEntries(const std::string&) const { return nullptr; }
  std::string HelpFolder(const std::string&) const { return ""; }
  std::string DefaultFile() const { return ""; }
};

// The unit's start and end: load the library and register the viewer (a "Warning!" box when
// the library is missing), and the reverse.
void SPHTMLHelpInitialization();
void SPHTMLHelpFinalization();
bool SPHTMLHelpLoaded();
TSPHelpViewer* SPHelpViewer();
TSPHelpSelector* SPHelpSelector();
TSPHelpTester* SPHelpTester();

// The Help menu's command: falls back to "QuenlowHelp.chm" beside the executable when the
// application's help file is missing, then asks for the table of contents.
void ShowQuenlowHelpContents();
