#pragma once
// The command-line administration, for servers without a display: setting up a database, users,
// rights and account sets.
#include <functional>
#include <iosfwd>

#include "CommandLine.h"
#include "HostDatabase.h"
#include "Terminal.h"

namespace zelhost {

struct AdminContext {
  std::ostream& Out;
  std::ostream& Err;
  PasswordSource& Passwords;
  // Creates the module's tables after `init`; throws Exception with the reason on failure. Empty:
  // left to the next start of the host.
  std::function<void(HostDatabase&)> MaintainModuleTables;
};

// True when the line names an administration command rather than the desktop window.
bool IsAdminCommand(const CommandLine& line);

// Runs the command; 0 on success, 1 on failure, 2 on a usage error. Every failure is one clear
// line on Err; no password or connection secret is printed.
int RunAdminCommand(const CommandLine& line, AdminContext& context);

}  // namespace zelhost
