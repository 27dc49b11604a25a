#pragma once
// A test of the module's screens on a fresh database of either server: the test host, the
// module's tables made through it as the host makes them, and the clock standing on 2008-06-15.
// A fixture adds its own accounts and kinds after SetUp, when it has not failed.
#include <memory>

#include "support/db/TestDatabase.h"
#include "support/host/TestHost.h"

namespace zeltest {

class ModuleHostTest : public BothServers {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<TestHost> host;
};

}  // namespace zeltest
