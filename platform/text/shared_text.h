#pragma once
// A text that the UI thread writes and workers read: every read is a copy taken
// under the lock, so a reader never sees a text half replaced.

#include <mutex>
#include <string>
#include <string_view>

namespace plat {

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string v) : value_(std::move(v)) {}
  SharedText(const SharedText& o) : value_(o.Get()) {}
  SharedText& operator=(const SharedText& o) {
    if (this != &o) Set(o.Get());
    return *this;
  }
  SharedText& operator=(std::string_view v) {
    Set(std::string(v));
    return *this;
  }

  std::string Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Set(std::string v) {
    std::lock_guard lock(mutex_);
    value_.swap(v);
  }
  bool Empty() const {
    std::lock_guard lock(mutex_);
    return value_.empty();
  }
  operator std::string() const { return Get(); }  // NOLINT: reads like the plain text it replaces

 private:
  mutable std::mutex mutex_;
  std::string value_;
};

}  // namespace plat
