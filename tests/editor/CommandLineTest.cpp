/*
 * Checks how command-line arguments become one file name: a table drives JoinCommandLine directly,
 * then CommandLineFileName is read after SetCommandLine has replaced the arguments of the running
 * test program.
 */
#include <gtest/gtest.h>

#include "editor/CommandLine.h"
#include "platform/core/SysUtils.h"

TEST(CommandLine, ArgumentsJoinWithSingleBlanksBetween) {
  // name is both the expected result and the trace label.
  struct Case { std::vector<AnsiString> args; const char* name; };
  const Case cases[] = {
      {{}, ""},
      {{"x"}, "x"},                 // no blank after the last argument
      {{"a", "b"}, "a b"},          // a name the shell split at its blank
      {{"/tmp/My Projects/sales", "2024.onx"}, "/tmp/My Projects/sales 2024.onx"},
      {{"two ", "blanks"}, "two  blanks"},   // blanks inside arguments are kept
      {{"", "x"}, " x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JoinCommandLine(c.args), c.name);
  }
}

TEST(CommandLine, TheProgramsOwnNameIsNoPartOfTheFileName) {
  std::vector<std::string> saved;
  // Index 0 is the program name, so the loop includes ParamCount() itself; the saved list is put
  // back at the end for later tests.
  for (Integer i = 0; i <= ParamCount(); ++i) saved.push_back(ParamStr(i));
  auto set = [](std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
  };
  set({"/opt/quenlow/quenlow", "My", "Project.onx"});
  EXPECT_EQ(CommandLineFileName(), "My Project.onx");
  set({"/opt/quenlow/quenlow"});
  EXPECT_EQ(CommandLineFileName(), "");
  set(saved);
}
