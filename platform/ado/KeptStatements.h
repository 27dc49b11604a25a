#pragma once
// The statements a driver keeps prepared on one connection, by a key of its own (the text, and on
// PostgreSQL the parameter types too). At most `capacity` are kept: keeping one more lets go of
// the least recently used first, handed to the caller so that it can free what the server holds.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace adodriver {

template <class Value>
class KeptStatements {
 public:
  explicit KeptStatements(size_t capacity) : capacity_(capacity) {}
  KeptStatements(const KeptStatements&) = delete;
  KeptStatements& operator=(const KeptStatements&) = delete;

  // The kept value of `key`, now the most recently used; null when none is kept.
  Value* Find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->second;
  }

  // Keeps `value` under `key` (which must not be kept yet) as the most recently used; when the
  // store is full, `letGo` first gets the least recently used value, which is then dropped.
  template <class LetGo>
  Value& Keep(const std::string& key, Value value, LetGo&& letGo) {
    if (index_.size() >= capacity_ && !order_.empty()) {
      letGo(order_.back().second);
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    order_.emplace_front(key, std::move(value));
    index_[key] = order_.begin();
    return order_.front().second;
  }

  // Removes the value of `key`, when kept, after handing it to `letGo`.
  template <class LetGo>
  void Forget(const std::string& key, LetGo&& letGo) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    letGo(it->second->second);
    order_.erase(it->second);
    index_.erase(it);
  }

  // Drops every value without handing it on (the server has let go of them already, or will).
  void Clear() {
    index_.clear();
    order_.clear();
  }

  size_t Size() const { return index_.size(); }

 private:
  size_t capacity_;
  std::list<std::pair<std::string, Value>> order_;  // most recently used first
  std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator> index_;
};

}  // namespace adodriver
