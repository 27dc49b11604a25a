#pragma once
// The steps the command-line commands share: a usage error, the account set a command works on,
// and the exit code and message of a command's failure.
#include <functional>
#include <iosfwd>

#include "CommandLine.h"
#include "HostDatabase.h"

namespace zelhost {

// A command line that asks for what the command cannot do: its message is shown with the usage.
struct CommandUsageError {
  AnsiString Message;
};

// The account set of a command: --inc when given, else the only one there is; a usage error when
// there are several (or none).
int CommandAccountSet(const CommandLine& line, HostDatabase& db);

// Runs a command: a usage error prints its message and `usage` and gives 2; a failure of the host
// or the module prints its message and gives 1; otherwise what `command` returns.
int RunCommandReporting(std::ostream& err, const AnsiString& usage, const std::function<int()>& command);

}  // namespace zelhost
