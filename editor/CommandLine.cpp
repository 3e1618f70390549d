/*
 * Rebuilds a file name from the program's arguments, so "My" and "Plan.x" give "My Plan.x".
 */
#include "editor/CommandLine.h"

#include "platform/core/SysUtils.h"

AnsiString JoinCommandLine(const std::vector<AnsiString>& Args) {
  AnsiString name;
  for (size_t i = 0; i < Args.size(); ++i) {
    if (i > 0) name += ' ';
    name += Args[i];
  }
  return name;
}

AnsiString CommandLineFileName() {
  std::vector<AnsiString> args;
  // Starts at 1 because ParamStr(0) is the program itself.
  for (Integer i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
  return JoinCommandLine(args);
}
