/*
 * Moves calls from worker threads to the user-interface thread and runs a worker from start to
 * end. Calls go through one shared queue: a worker posts a call, CheckSynchronize takes it out and
 * runs it, and a caller that waits is released when the call is marked done. The queue's signal
 * counter also reports finished threads, so WaitFor on the user-interface thread can run calls and
 * watch for the end in one loop. A worker sets FFinished only after its OnTerminate has run.
 */
#include "Threads.h"

#include <chrono>
#include <deque>
#include <memory>

#include "rtl/Exceptions.h"
#include "vcl/Application.h"

namespace {

// Held by shared_ptr by both the queue and a waiting caller. Error is written before Done is set
// under the queue's lock, so the caller can read it after WaitDone without a lock.
struct TSyncCall {
  std::function<void()> Method;
  TThread* Thread = nullptr;
  bool Waiting = false;  // Synchronize: the caller waits for Done
  bool Done = false;
  std::exception_ptr Error;
};

// The user-interface thread's queue of calls. Signals counts every event the user-interface thread
// may wait for (a posted call, a finished thread), so a wait never misses one.
class TSyncQueue {
 public:
  void Post(const std::shared_ptr<TSyncCall>& call) {
    {
      std::lock_guard<std::mutex> guard(FLock);
      FCalls.push_back(call);
      ++FSignals;
    }
    FChanged.notify_all();
    Wake();
  }

  void Signal() {
    {
      std::lock_guard<std::mutex> guard(FLock);
      ++FSignals;
    }
    FChanged.notify_all();
  }

  unsigned long long Signals() {
    std::lock_guard<std::mutex> guard(FLock);
    return FSignals;
  }

  // The caller must read seen before it tests its own condition. If seen is 7 and a thread
  // finishes before the wait begins, FSignals is 8 and the wait returns at once.
  void WaitForSignal(unsigned long long seen, int timeoutMs) {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return FSignals != seen || !FCalls.empty(); });
  }

  std::shared_ptr<TSyncCall> Take() {
    std::lock_guard<std::mutex> guard(FLock);
    if (FCalls.empty()) return nullptr;
    auto call = FCalls.front();
    FCalls.pop_front();
    return call;
  }

  void Complete(const std::shared_ptr<TSyncCall>& call) {
    {
      std::lock_guard<std::mutex> guard(FLock);
      call->Done = true;
      ++FSignals;
    }
    FChanged.notify_all();
  }

  void WaitDone(const std::shared_ptr<TSyncCall>& call) {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [&] { return call->Done; });
  }

  void Remove(TThread* thread) {
    std::lock_guard<std::mutex> guard(FLock);
    for (auto it = FCalls.begin(); it != FCalls.end();) {
      // A waiting call stays: without it the caller's WaitDone would never return.
      if ((*it)->Thread == thread && !(*it)->Waiting)
        it = FCalls.erase(it);
      else
        ++it;
    }
  }

 private:
  static void Wake() {
    if (Application && Application->OnWakeMainThread) Application->OnWakeMainThread();
  }

  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::shared_ptr<TSyncCall>> FCalls;
  unsigned long long FSignals = 0;
};

TSyncQueue& SyncQueue() {
  static TSyncQueue queue;
  return queue;
}

void Post(TThread* thread, std::function<void()> method, bool wait) {
  auto call = std::make_shared<TSyncCall>();
  call->Method = std::move(method);
  call->Thread = thread;
  call->Waiting = wait;
  SyncQueue().Post(call);
  if (!wait) return;
  SyncQueue().WaitDone(call);
  if (call->Error) std::rethrow_exception(call->Error);
}

}  // namespace

bool CheckSynchronize(int timeoutMs) {
  if (!TThread::IsMainThread()) return false;
  TSyncQueue& queue = SyncQueue();
  if (timeoutMs > 0) queue.WaitForSignal(queue.Signals(), timeoutMs);
  bool ran = false;
  // The call runs with the queue unlocked, so a method may post further calls; this loop runs
  // those too before it ends.
  while (auto call = queue.Take()) {
    ran = true;
    try {
      call->Method();
    } catch (...) {
      if (call->Waiting)
        call->Error = std::current_exception();
      else
        Application->HandleException(nullptr);
    }
    queue.Complete(call);
  }
  return ran;
}

// With no Application every thread counts as the main one, so Synchronize and Queue run the method
// in the caller.
bool TThread::IsMainThread() { return !Application || Application->IsUIThread(); }

TThread::TThread() = default;

TThread::~TThread() {
  bool running;
  {
    std::lock_guard<std::mutex> guard(FLock);
    running = FStarted && !FFinished;
  }
  if (running && std::this_thread::get_id() != FThreadID) {
    Terminate();
    WaitFor();
  }
  // A joinable std::thread must not be destroyed, or the program ends. An object deleted by its
  // own thread (FreeOnTerminate) detaches, because a thread cannot join itself.
  if (FThread.joinable()) {
    if (std::this_thread::get_id() == FThread.get_id())
      FThread.detach();
    else
      FThread.join();
  }
  RemoveQueuedEvents(this);
}

void TThread::Start() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FStarted) throw EInvalidOperation("Cannot call Start on a running or terminated thread");
  FStarted = true;
  FThread = std::thread([this] { Run(); });
  FThreadID = FThread.get_id();
}

void TThread::Run() {
  {
    // Start() holds the lock until FThreadID is set.
    std::lock_guard<std::mutex> guard(FLock);
  }
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  try {
    DoTerminate();
  } catch (...) {
    // An exception from Execute takes precedence over one from OnTerminate.
    if (!FFatalException) FFatalException = std::current_exception();
  }
  bool freeIt = FreeOnTerminate;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FFinished = true;
  }
  // FDone wakes waiting workers; the signal wakes the user-interface thread, which waits on the
  // queue instead.
  FDone.notify_all();
  SyncQueue().Signal();
  if (freeIt) delete this;
}

void TThread::DoTerminate() {
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Terminate() {
  std::lock_guard<std::mutex> guard(FLock);
  FTerminated = true;
}

bool TThread::Terminated() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FTerminated;
}

bool TThread::Started() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FStarted;
}

bool TThread::Finished() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFinished;
}

int TThread::WaitFor() {
  if (!Started()) throw EInvalidOperation("Thread not started");
  if (std::this_thread::get_id() == FThreadID) throw EInvalidOperation("A thread cannot wait for itself");
  if (IsMainThread()) {
    TSyncQueue& queue = SyncQueue();
    for (;;) {
      // Taken before the calls run and Finished is tested, so a signal in between ends the wait at
      // once.
      unsigned long long seen = queue.Signals();
      CheckSynchronize();
      if (Finished()) break;
      queue.WaitForSignal(seen, 100);
    }
  } else {
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [this] { return FFinished; });
  }
  return FReturnValue;
}

void TThread::Synchronize(TThread* thread, std::function<void()> method) {
  // Posting here would block the one thread that runs the queue.
  if (IsMainThread()) {
    method();
    return;
  }
  Post(thread, std::move(method), true);
}

void TThread::Queue(TThread* thread, std::function<void()> method) {
  if (IsMainThread()) {
    method();
    return;
  }
  Post(thread, std::move(method), false);
}

void TThread::ForceQueue(TThread* thread, std::function<void()> method) { Post(thread, std::move(method), false); }

void TThread::RemoveQueuedEvents(TThread* thread) { SyncQueue().Remove(thread); }
