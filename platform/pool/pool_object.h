#pragma once
// The platform's pool object: a counted reference to a native ThreadPool.
// Copies share the native pool; the pool is stopped (with wait) and freed with
// its last reference. Classes that raise events from pool tasks derive from it
// and drop the reference first in their own destructor (DropNativePool), so the
// tasks still running are waited for while their events still exist.

#include <memory>

#include "platform/object/object.h"
#include "platform/pool/thread_pool.h"

namespace plat::pool {

class PoolObject : public plat::PlatformClass<PoolObject, plat::Object> {
 public:
  static constexpr const char kClassName[] = "plat::PoolObject";

  PoolObject() : native_(std::make_shared<ThreadPool>()) {}
  ~PoolObject() override = default;

  bool Start() { return native_ != nullptr && native_->Start(); }
  void Stop() {
    if (native_ != nullptr) native_->Stop();
  }
  bool HasStarted() const { return native_ != nullptr && native_->HasStarted(); }
  ThreadPool* native() const { return native_.get(); }

  // Member operations used by the generated ones of derived classes.
  bool MembersEqualTo(const PoolObject& o) const { return HeaderEquals(o) && native_ == o.native_; }
  void CopyMembers(const PoolObject& source) {
    Object::CopyMembers(source);
    native_ = source.native_;
  }

 protected:
  void DropNativePool() { native_.reset(); }

 private:
  std::shared_ptr<ThreadPool> native_;
};

}  // namespace plat::pool
