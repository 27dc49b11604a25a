#pragma once
// Worker threads and the marshalling of calls to the user-interface thread.
//
// Synchronize runs a call on the user-interface thread and waits for it (its exception is raised
// again in the caller); Queue posts it without waiting. The user-interface thread runs them in
// Application->ProcessMessages (so after every user action) and while it waits in WaitFor, so a
// screen waiting for its worker never deadlocks with the worker's Synchronize. Called on the
// user-interface thread itself, both run the call at once.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "rtl/Object.h"
#include "vcl/Component.h"

class TThread : public TObject {
 public:
  // Made suspended: the thread starts with Start(), once the derived object is complete.
  TThread();
  // Terminates and waits for a running thread. A derived class whose Execute uses its own members
  // must wait in its own destructor (WaitFor), before those members go.
  ~TThread() override;

  void Start();
  // Sets Terminated; Execute is expected to look at it and return.
  void Terminate();
  bool Terminated() const;
  // Waits until Execute has returned and OnTerminate has run; returns ReturnValue. On the
  // user-interface thread it keeps running synchronized and queued calls meanwhile.
  int WaitFor();
  bool Started() const;
  bool Finished() const;
  std::thread::id ThreadID() const { return FThreadID; }
  // Deletes the object on its own thread once Execute has returned (set before Start; WaitFor is
  // then not allowed).
  bool FreeOnTerminate = false;
  // Runs on the user-interface thread after Execute (through Synchronize).
  TNotifyEvent OnTerminate;
  // What Execute raised, if anything.
  std::exception_ptr FatalException() const { return FFatalException; }
  int ReturnValue() const { return FReturnValue; }

  void Synchronize(std::function<void()> method) { Synchronize(this, std::move(method)); }
  void Queue(std::function<void()> method) { Queue(this, std::move(method)); }
  static void Synchronize(TThread* thread, std::function<void()> method);
  static void Queue(TThread* thread, std::function<void()> method);
  // Queues even on the user-interface thread: the call runs at the next ProcessMessages.
  static void ForceQueue(TThread* thread, std::function<void()> method);
  // Drops the queued (not yet run) calls of a thread.
  static void RemoveQueuedEvents(TThread* thread);
  static bool IsMainThread();

 protected:
  virtual void Execute() = 0;
  // Runs OnTerminate on the user-interface thread.
  virtual void DoTerminate();
  void SetReturnValue(int value) { FReturnValue = value; }

 private:
  void Run();

  std::thread FThread;
  std::thread::id FThreadID;
  mutable std::mutex FLock;
  std::condition_variable FDone;
  bool FStarted = false;
  bool FFinished = false;
  bool FTerminated = false;
  std::exception_ptr FFatalException;
  int FReturnValue = 0;
};

// Runs, on the user-interface thread, the synchronized and queued calls that are pending; with a
// timeout it first waits up to that long for one. True when a call ran.
bool CheckSynchronize(int timeoutMs = 0);
