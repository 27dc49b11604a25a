// zelhost: the desktop host, or with a command its administration on the terminal.
#include <iostream>
#include <string>
#include <vector>

#include "Desktop.h"
#include "core/Admin.h"
#include "core/Headless.h"
#include "core/VoucherCommands.h"

// Voucher commands are tested first, so they take precedence even when the line also has Help or
// an Error set. Otherwise a faulty line goes to the administration command, and its result becomes
// the exit code. The desktop opens only when neither test applies.
int main(int argc, char** argv) {
  // Skips argv[0], the program's name.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  zelhost::CommandLine line = zelhost::ParseCommandLine(arguments);
  if (zelhost::IsVoucherCommand(line)) {
    zelhost::TerminalPasswordSource passwords(std::cin, std::cerr);
    zelhost::VoucherCommandContext context{std::cout, std::cerr, passwords};
    return zelhost::RunVoucherCommand(line, context);
  }
  if (line.Help || !line.Error.empty() || zelhost::IsAdminCommand(line)) {
    zelhost::TerminalPasswordSource passwords(std::cin, std::cerr);
    zelhost::AdminContext context{std::cout, std::cerr, passwords, zelhost::MaintainTablesHeadless};
    return zelhost::RunAdminCommand(line, context);
  }
  return zelqt::RunDesktop(argc, argv, line);
}
