#pragma once
// Events are records held inside the object that raises them: a handler, the
// target holder of the object whose method the handler calls, user data and a
// spin lock over the three. A window's destructor nulls its holder first, so no
// handler runs for an object that is being or has been destroyed.

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

#include "platform/object/object.h"

namespace plat {

// Reference count (atomic) and object pointer; freed with its last reference.
class TargetHolder {
 public:
  static TargetHolder* Create(Object* object) { return new TargetHolder(object); }
  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  Object* object() const { return object_.load(std::memory_order_acquire); }
  void Clear() { object_.store(nullptr, std::memory_order_release); }

 private:
  explicit TargetHolder(Object* object) : object_(object) {}
  std::atomic<int32_t> refs_{1};
  std::atomic<Object*> object_;
};

// The holder an object keeps as its last member: cut (object pointer nulled,
// reference dropped) by the owner's destructor before anything else runs.
class OwnTarget {
 public:
  explicit OwnTarget(Object* self) : holder_(TargetHolder::Create(self)) {}
  ~OwnTarget() { Cut(); }
  OwnTarget(const OwnTarget&) = delete;
  OwnTarget& operator=(const OwnTarget&) = delete;
  TargetHolder* get() const { return holder_; }
  void Cut() {
    if (holder_ != nullptr) {
      holder_->Clear();
      holder_->Release();
      holder_ = nullptr;
    }
  }

 private:
  TargetHolder* holder_;
};

class SpinLock {
 public:
  void lock() {
    while (flag_.exchange(true, std::memory_order_acquire)) {
      while (flag_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { flag_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> flag_{false};
};

template <class Result, class... Args>
class Event {
 public:
  using Handler = Result (*)(Object* target, Object* sender, int32_t user_data, Args... args);

  explicit Event(Result default_result = Result{}) : default_result_(default_result) {}
  ~Event() {
    if (holder_ != nullptr) holder_->Release();
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // A null handler unbinds the event and drops its holder.
  void Bind(Handler handler, TargetHolder* holder, int32_t user_data = 0) {
    if (handler == nullptr) holder = nullptr;
    TargetHolder* old = nullptr;
    lock_.lock();
    handler_ = handler;
    user_data_ = user_data;
    if (holder != holder_) {
      if (holder != nullptr) holder->AddRef();
      old = holder_;
      holder_ = holder;
    }
    lock_.unlock();
    if (old != nullptr) old->Release();
  }

  // Binds a member function of Target: Result (Target::*)(Object* sender, Args...).
  template <auto Method, class Target>
  void BindMethod(Target* /*for deduction*/, TargetHolder* holder) {
    Bind(&Thunk<Method, Target>, holder);
  }

  Result Raise(Object* sender, Args... args) {
    lock_.lock();
    Handler handler = handler_;
    TargetHolder* holder = holder_;
    int32_t user_data = user_data_;
    if (holder != nullptr) holder->AddRef();
    lock_.unlock();
    Result result = default_result_;
    if (handler != nullptr && holder != nullptr) {
      if (Object* target = holder->object()) result = handler(target, sender, user_data, args...);
    }
    if (holder != nullptr) holder->Release();
    return result;
  }

  bool bound() const {
    lock_.lock();
    bool b = handler_ != nullptr;
    lock_.unlock();
    return b;
  }

 private:
  template <auto Method, class Target>
  static Result Thunk(Object* target, Object* sender, int32_t, Args... args) {
    return (static_cast<Target*>(target)->*Method)(sender, args...);
  }

  mutable SpinLock lock_;
  Handler handler_ = nullptr;
  TargetHolder* holder_ = nullptr;
  int32_t user_data_ = 0;
  Result default_result_;
};

// Events whose result is ignored carry an int like every handler.
using SimpleEvent = Event<int32_t>;

}  // namespace plat
