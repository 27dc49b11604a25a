#pragma once
// Waits and the millisecond tick. Both can be replaced, so that a test runs a worker's waits on a
// clock of its own instead of the wall clock.
#include <functional>

#include "winapi/Types.h"

void Sleep(DWORD dwMilliseconds);
// Milliseconds since an arbitrary start, wrapping at 2^32 as on the original platform.
DWORD GetTickCount();

// An empty function restores the real clock or the real wait. Safe to call while other threads
// sleep or read the tick.
void SetTickCountSource(std::function<DWORD()> source);
void SetSleepHandler(std::function<void(DWORD)> handler);
