#pragma once
// The host without a display, for the command line: the module's tables created through a plain
// screen whose services are filled as in the desktop.
#include "HostDatabase.h"

namespace zelhost {

// Loads the module beside the executable and runs its TableMaintenance. Throws Exception with the
// reason when the module cannot be loaded or reports a failure.
void MaintainTablesHeadless(HostDatabase& db);

}  // namespace zelhost
