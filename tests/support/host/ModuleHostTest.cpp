/*
 * Stops the clock, builds the test host on the fresh database and has the module make its tables
 * through a host form; TearDown drops the host before releasing the clock.
 */
#include "support/host/ModuleHostTest.h"

#include "frame/ModuleExports.h"
#include "rtl/DateTime.h"

namespace zeltest {

void ModuleHostTest::SetUp() {
  BothServers::SetUp();
  if (IsSkipped()) return;
  TDateTime today = EncodeDate(2008, 6, 15);
  TDateTime::SetClock([today] { return today; });
  host = std::make_unique<TestHost>(db);
  std::unique_ptr<TUserForm> maintenance(host->NewHostForm());
  ASSERT_TRUE(TableMaintenance(maintenance.get()));
}

void ModuleHostTest::TearDown() {
  host.reset();
  TDateTime::SetClock(nullptr);
}

}  // namespace zeltest
