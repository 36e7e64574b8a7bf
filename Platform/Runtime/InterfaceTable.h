// The process-wide interface table: hands an object of one thread to another.
//
// The owner thread registers an object and passes the cookie on; another thread
// gets a Marshaled reference from the cookie, and every call through it runs on
// the owner's thread (queued to its apartment), while the caller waits with its
// own queue running. The owner serves such calls only while it pumps.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Object.h"

namespace rt {

// A reference to an object of another thread. Calls run on the owner's thread;
// the last reference is released there too, so that the object's terminate
// code runs where it lives. On the owner's own thread calls run directly.
template <class T>
class Marshaled {
 public:
  Marshaled() = default;
  Marshaled(Ref<T> object, std::shared_ptr<Apartment> owner) : object_(std::move(object)), owner_(std::move(owner)) {}
  Marshaled(const Marshaled&) = default;
  Marshaled(Marshaled&&) noexcept = default;
  Marshaled& operator=(Marshaled o) noexcept {
    std::swap(object_, o.object_);
    std::swap(owner_, o.owner_);
    return *this;
  }
  ~Marshaled() {
    if (object_ && owner_ && !owner_->isCurrent()) {
      // Hand our reference to the owner; when it has ended, release it here.
      Ref<T> moved = std::move(object_);
      owner_->post([held = std::move(moved)] {});
    }
  }

  explicit operator bool() const { return static_cast<bool>(object_); }
  const std::shared_ptr<Apartment>& owner() const { return owner_; }

  // Runs f(T&) on the owner's thread and returns its result; its exception is
  // rethrown here. Raises err::ObjectDisconnected when the owner has ended.
  template <class F>
  decltype(auto) call(F&& f) const {
    if (!object_) raise(err::ObjectNotSet);
    using R = std::invoke_result_t<F, T&>;
    if (!owner_ || owner_->isCurrent()) return static_cast<R>(f(*object_));
    if constexpr (std::is_void_v<R>) {
      owner_->callSync([&] { f(*object_); });
    } else {
      std::optional<std::decay_t<R>> result;
      owner_->callSync([&] { result.emplace(f(*object_)); });
      return static_cast<std::decay_t<R>>(std::move(*result));
    }
  }

 private:
  Ref<T> object_;
  std::shared_ptr<Apartment> owner_;
};

class InterfaceTable {
 public:
  // Registers an object of the calling thread; the cookie is never 0.
  static uint32_t registerInterface(const Ref<Object>& object);
  // Forgets a registration (its reference is released). Unknown cookie: 5.
  static void revokeInterface(uint32_t cookie);

  // A reference for the calling thread. Unknown cookie: 5; an object that is not
  // a T: 13.
  template <class T = Object>
  static Marshaled<T> get(uint32_t cookie) {
    auto [object, owner] = lookup(cookie);
    Ref<T> typed(dynamic_cast<T*>(object.get()));
    if (!typed) raise(err::TypeMismatch);
    return Marshaled<T>(std::move(typed), std::move(owner));
  }

  // A late-bound stand-in for the registered object whose idOfName and invoke
  // run on the owner's thread (what event sources call on their sinks).
  static Ref<Object> getDispatch(uint32_t cookie);

 private:
  static std::pair<Ref<Object>, std::shared_ptr<Apartment>> lookup(uint32_t cookie);
};

}  // namespace rt
