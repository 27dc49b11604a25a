#include "ado/ConnectionPool.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "ado/ForwardingConnection.h"
#include "rtl/Exceptions.h"

namespace adodriver {

namespace {

class Pool {
 public:
  ~Pool() {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.clear();
  }

  std::unique_ptr<Connection> Take(const AnsiString& key) {
    for (;;) {
      std::unique_ptr<Connection> c;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = idle_.find(key);
        if (it == idle_.end() || it->second.empty()) return nullptr;
        // The most recently used one: the likeliest to be alive and to hold warm statements.
        c = std::move(it->second.back());
        it->second.pop_back();
        if (it->second.empty()) idle_.erase(it);
        --count_;
      }
      // The reset runs outside the lock: it is a round trip to the server.
      if (c->ResetForReuse()) return c;
    }
  }

  void Give(const AnsiString& key, std::unique_ptr<Connection> c) {
    try {
      // Locks must not outlive their user, and nobody may meet another user's transaction.
      if (c->InTransaction()) c->Rollback();
      if (c->InTransaction()) return;
    } catch (...) {
      return;  // a connection that cannot roll back is closed
    }
    std::vector<std::unique_ptr<Connection>> dropped;  // closed after the lock is released
    std::lock_guard<std::mutex> lock(mutex_);
    auto& list = idle_[key];
    if (list.size() >= limits_.IdlePerKey) {
      dropped.push_back(std::move(list.front()));
      list.pop_front();
      --count_;
    }
    if (count_ >= limits_.IdleTotal) {
      // The oldest of the longest list goes: a connection string that nobody uses now.
      auto longest = idle_.begin();
      for (auto it = idle_.begin(); it != idle_.end(); ++it)
        if (it->second.size() > longest->second.size()) longest = it;
      if (!longest->second.empty()) {
        dropped.push_back(std::move(longest->second.front()));
        longest->second.pop_front();
        --count_;
      }
    }
    list.push_back(std::move(c));
    ++count_;
  }

  void Clear() {
    std::map<AnsiString, std::deque<std::unique_ptr<Connection>>> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    gone.swap(idle_);
    count_ = 0;
  }

  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

  void SetLimits(const PoolLimits& limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
  }

  static bool Destroyed() { return destroyedFlag_; }
  static void MarkDestroyed() { destroyedFlag_ = true; }

 private:
  std::mutex mutex_;
  std::map<AnsiString, std::deque<std::unique_ptr<Connection>>> idle_;
  size_t count_ = 0;
  PoolLimits limits_;
  static inline bool destroyedFlag_ = false;  // trivially destructible: readable during exit
};

// Ends before the static objects that were made earlier; a connection given back after that is
// simply closed.
struct PoolHolder {
  Pool pool;
  ~PoolHolder() { Pool::MarkDestroyed(); }
};

Pool& ThePool() {
  static PoolHolder holder;
  return holder.pool;
}

// The connection a caller holds: everything goes to the physical connection, and destroying it
// hands the physical connection back.
class PooledConnection final : public ForwardingConnection {
 public:
  PooledConnection(AnsiString key, std::unique_ptr<Connection> inner)
      : ForwardingConnection(std::move(inner)), key_(std::move(key)) {}
  ~PooledConnection() override {
    if (Pool::Destroyed()) return;
    ThePool().Give(key_, std::move(inner_));
  }

 private:
  AnsiString key_;
};

}  // namespace

std::unique_ptr<Connection> TakePooled(const AnsiString& connectionString,
                                       std::unique_ptr<Connection> (*connect)(const AnsiString&)) {
  std::unique_ptr<Connection> inner = ThePool().Take(connectionString);
  if (!inner) inner = connect(connectionString);
  return std::make_unique<PooledConnection>(connectionString, std::move(inner));
}

void ClearPool() { ThePool().Clear(); }
size_t IdleConnections() { return ThePool().Count(); }
void SetPoolLimits(const PoolLimits& limits) { ThePool().SetLimits(limits); }

}  // namespace adodriver
