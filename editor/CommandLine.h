// The project file named on the program's command line.
#pragma once

#include <vector>

#include "platform/core/Types.h"

// The arguments joined into one file name, a single blank between two arguments and none
// after the last: a name split by the shell at its blanks comes back whole, and no blank is
// added (on Linux a trailing blank would be part of the name). Empty without arguments.
AnsiString JoinCommandLine(const std::vector<AnsiString>& Args);

// JoinCommandLine over the running program's arguments (without the program's own name).
AnsiString CommandLineFileName();
