/*
 * Serves waits and tick reads from the system unless a replacement function is installed. Both
 * replacements sit in shared slots under one lock, and each call takes its own reference before
 * running the function.
 */
#include "Time.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex hookLock;
std::shared_ptr<const std::function<DWORD()>> tickSource;
std::shared_ptr<const std::function<void(DWORD)>> sleepHandler;

// The returned reference keeps the function alive while it runs, even if another thread replaces
// the slot meanwhile.
template <class F>
std::shared_ptr<const F> Current(const std::shared_ptr<const F>& slot) {
  std::lock_guard<std::mutex> guard(hookLock);
  return slot;
}

template <class F>
void Install(std::shared_ptr<const F>& slot, F f) {
  std::shared_ptr<const F> next = f ? std::make_shared<const F>(std::move(f)) : nullptr;
  std::lock_guard<std::mutex> guard(hookLock);
  slot = std::move(next);
}

}  // namespace

void Sleep(DWORD dwMilliseconds) {
  // The handler is called outside the lock: it may block, and another thread may replace it.
  if (auto handler = Current(sleepHandler)) {
    (*handler)(dwMilliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD GetTickCount() {
  if (auto source = Current(tickSource)) return (*source)();
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits: 4294967301 ms reads as 5, so compare ticks by unsigned
  // subtraction.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SetTickCountSource(std::function<DWORD()> source) { Install(tickSource, std::move(source)); }

void SetSleepHandler(std::function<void(DWORD)> handler) { Install(sleepHandler, std::move(handler)); }
