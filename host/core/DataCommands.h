#pragma once
// The module's data interface on the command line, for a server without a display:
//
//   zelhost report-value --year Y --months F-L (LINE... | --file FILE) [--counter CODES] [--all-incs] [--inc N]
//       the value of a report cell whose definition lines are given or read from a file
//   zelhost voucher-kinds [--short] [--inc N]     the voucher kinds as code=name lines
//   zelhost captions CODE [--inc N]               the names behind a posting code
//
// Like the administration they work on the database of the connection string without a logon;
// --inc names the account set, which may be left out where there is only one.
#include <string>

#include "Admin.h"
#include "HostDatabase.h"

namespace zelhost {

bool IsDataCommand(const std::string& command);

// 0 on success; 1 when the value cannot be read (every reason on Err) or the code names nothing;
// 2 on a usage error.
int RunDataCommand(const CommandLine& line, AdminContext& context, HostDatabase& db);

}  // namespace zelhost
