/*
 * Checks how worker threads hand work to the user-interface thread, which here is the thread
 * running the test. Synchronize blocks the worker until its call has run, Queue only posts it, and
 * the calls run when the test thread is in WaitFor or ProcessMessages. Data touched only inside
 * such calls needs no lock; flags that both threads use at once are atomic.
 */
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "VclTestSupport.h"

namespace vcltest {
namespace {

// Thread that runs a given function, passing itself in so that the body can call Synchronize or
// Queue.
class Worker : public TThread {
 public:
  explicit Worker(std::function<void(Worker*)> body) : Body(std::move(body)) {}
  ~Worker() override {
    // The wait has to happen in this destructor: once it finishes, Body is destroyed, and a
    // running Execute would still be using it. A thread that was never started or that frees
    // itself is not waited for.
    if (Started() && !FreeOnTerminate) WaitFor();
  }
  std::function<void(Worker*)> Body;

 protected:
  void Execute() override { Body(this); }
};

using Threads = VclTest;

TEST_F(Threads, SynchronizeRunsOnTheUserInterfaceThreadWhileItWaits) {
  auto form = Make<TForm>();
  auto* progress = Add<TLabel>(form.get());
  std::vector<std::string> seen;
  std::thread::id uiThread = std::this_thread::get_id();
  Worker worker([&](Worker* self) {
    for (int step = 1; step <= 3; ++step)
      self->Synchronize([&, step] {
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        progress->SetCaption(std::to_string(step));
        seen.push_back(std::string(progress->Caption()));
      });
  });
  bool terminated = false;
  // Set before Start, so that even a very short run finds the handler in place.
  worker.OnTerminate = [&](TObject*) { terminated = std::this_thread::get_id() == uiThread; };
  worker.Start();
  // Nothing else processes calls here, so WaitFor must run the synchronized ones itself; otherwise
  // both threads would wait for each other.
  EXPECT_EQ(worker.WaitFor(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(terminated);
  EXPECT_EQ(worker.FatalException(), nullptr);
}

TEST_F(Threads, ErrorsOfSynchronizedCallsReachTheWorker) {
  std::string caught;
  Worker worker([&](Worker* self) {
    try {
      // Thrown on the user-interface thread, but rethrown in the worker out of Synchronize with
      // its type kept.
      self->Synchronize([] { throw EDatabaseError("locked"); });
    } catch (const EDatabaseError& e) {
      caught = e.Message;
    }
    // Leaves Execute uncaught; it is kept in FatalException instead of ending the process.
    throw std::runtime_error("worker failed");
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(caught, "locked");
  ASSERT_NE(worker.FatalException(), nullptr);
  EXPECT_THROW(std::rethrow_exception(worker.FatalException()), std::runtime_error);
}

TEST_F(Threads, QueuedCallsRunAtTheNextProcessMessagesInOrder) {
  std::vector<int> order;
  std::atomic<bool> posted{false};
  std::atomic<int> wakes{0};
  Application->OnWakeMainThread = [&] { ++wakes; };
  Worker worker([&](Worker* self) {
    self->Queue([&] { order.push_back(1); });
    self->Queue([&] { order.push_back(2); });
    // Set after both Queue calls, so once the test sees it, both calls are waiting and order must
    // still be empty.
    posted = true;
  });
  worker.Start();
  while (!posted) std::this_thread::yield();
  EXPECT_TRUE(order.empty());
  Application->ProcessMessages();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_GE(wakes.load(), 2);
  // The worker is finished before its wake handler is taken away.
  worker.WaitFor();
  Application->OnWakeMainThread = nullptr;
  // On the user-interface thread Queue runs at once, ForceQueue at the next ProcessMessages.
  TThread::Queue(nullptr, [&] { order.push_back(3); });
  TThread::ForceQueue(nullptr, [&] { order.push_back(4); });
  // 3 has already run and 4 is still waiting.
  EXPECT_EQ(order.size(), 3u);
  Application->ProcessMessages();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Threads, TerminateAsksAndFreeOnTerminateDeletesTheThread) {
  std::atomic<bool> deleted{false};
  struct SelfFreeing : TThread {
    // The flag lives in the test, because the object itself cannot be asked once it is deleted.
    explicit SelfFreeing(std::atomic<bool>* flag) : Deleted(flag) {}
    ~SelfFreeing() override { *Deleted = true; }
    void Execute() override {
      while (!Terminated()) Sleep(1);
    }
    std::atomic<bool>* Deleted;
  };
  auto* thread = new SelfFreeing(&deleted);
  thread->FreeOnTerminate = true;
  thread->Start();
  // The thread loops until Terminate is called, so the object still exists for this second Start.
  EXPECT_THROW(thread->Start(), EInvalidOperation);
  thread->Terminate();
  // The pointer may already dangle after Terminate, so only the flag is polled, at most 5000 times
  // with a 1 ms sleep.
  for (int i = 0; i < 5000 && !deleted; ++i) Sleep(1);
  EXPECT_TRUE(deleted);
}

TEST_F(Threads, MessageBoxesOfWorkersAreShownOnTheUserInterfaceThread) {
  std::thread::id uiThread = std::this_thread::get_id();
  bool onUiThread = false;
  Application->MessageHook = [&](const TMessageRecord&) {
    onUiThread = std::this_thread::get_id() == uiThread;
    return IDNO;
  };
  int answer = 0;
  Worker worker([&](Worker*) { answer = Application->MessageBox("继续打印?", "打印", MB_YESNO); });
  worker.Start();
  // Runs the worker's box on this thread and returns after the worker has stored answer, which can
  // then be read without a lock.
  worker.WaitFor();
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(onUiThread);
  ASSERT_EQ(Application->MessageLog.size(), 1u);
}

}  // namespace
}  // namespace vcltest
