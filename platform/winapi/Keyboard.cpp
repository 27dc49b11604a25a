/*
 * Passes simulated key events to one replaceable sink, held in an atomic so that any thread may
 * call.
 */
#include "Keyboard.h"

#include <atomic>

namespace {
std::atomic<TKeyEventSink> keySink{nullptr};
}

void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo) {
  if (TKeyEventSink sink = keySink.load()) sink(bVk, bScan, dwFlags, dwExtraInfo);
}

TKeyEventSink SetKeyEventSink(TKeyEventSink sink) { return keySink.exchange(sink); }
