// The event source of a class: its connected sinks in a list in which a
// disconnection leaves an empty entry (cookies stay stable), and a new connection
// takes the first empty entry. Thread-safe, since free-threaded sources fire from
// worker threads.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Object.h"

namespace rt {

// The error a connection point gives for an unknown cookie.
inline constexpr int32_t CONNECT_E_NOCONNECTION = static_cast<int32_t>(0x80040200u);

template <class Sink>
class ConnectionPoint {
 public:
  // Connects a sink and returns its cookie (entry index plus one).
  uint32_t advise(Ref<Sink> sink) {
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 0; i < sinks_.size(); ++i) {
      if (!sinks_[i]) {
        sinks_[i] = std::move(sink);
        return static_cast<uint32_t>(i + 1);
      }
    }
    sinks_.push_back(std::move(sink));
    return static_cast<uint32_t>(sinks_.size());
  }

  // Disconnects the sink of a cookie; its entry stays, empty.
  void unadvise(uint32_t cookie) {
    Ref<Sink> dropped;  // released outside the lock: a sink's terminate code may call back
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1])
        throw Error(CONNECT_E_NOCONNECTION, "ConnectionPoint", "No connection for this cookie");
      dropped = std::move(sinks_[cookie - 1]);
      sinks_[cookie - 1] = nullptr;
    }
  }

  // The entries as they stand, empty ones included, in cookie order.
  std::vector<Ref<Sink>> entries() const {
    std::lock_guard<std::mutex> hold(lock_);
    return sinks_;
  }

  // Calls fn on every connected sink, passing over empty entries. Sinks are taken
  // as a snapshot so that a handler may connect or disconnect.
  template <class Fn>
  void fire(Fn&& fn) const {
    for (const Ref<Sink>& s : entries()) {
      if (s) fn(*s);
    }
  }

  size_t connectedCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    size_t n = 0;
    for (const auto& s : sinks_) n += s ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Ref<Sink>> sinks_;
};

}  // namespace rt
