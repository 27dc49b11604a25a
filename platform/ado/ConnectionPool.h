#pragma once
// Physical connections kept for reuse, per process and keyed by connection string. The screens open
// a connection per operation; closing one hands its physical connection back here, and the next open
// of the same string takes it after a liveness check and a reset, which costs what one statement
// costs instead of a new session.
#include <cstddef>
#include <memory>

#include "ado/Driver.h"

namespace adodriver {

struct PoolLimits {
  size_t IdlePerKey = 8;  // idle connections kept for one connection string
  size_t IdleTotal = 64;  // idle connections kept in all
};

// A connection for `connectionString`: an idle one of the pool that answered its reset, else a new one
// made by `connect`. The connection goes back to the pool when the returned object is destroyed (an
// open transaction rolled back first); one that failed its rollback or its reset is closed instead.
std::unique_ptr<Connection> TakePooled(const AnsiString& connectionString,
                                       std::unique_ptr<Connection> (*connect)(const AnsiString&));

// Closes every idle connection (tests, and a host that changes databases).
void ClearPool();
// How many idle connections the pool holds now.
size_t IdleConnections();
void SetPoolLimits(const PoolLimits& limits);

}  // namespace adodriver
