// An event of a control or form. The owner's own handler is assigned (`Click = ...`,
// as the form's event procedure); other objects that hold the control with its
// events (a user control watching its parent form, say) connect further handlers.
// Raising runs the assigned handler, then the connected ones in connection order,
// synchronously. Handlers are copied before they run, so one may replace, clear or
// disconnect itself.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace forms {

template <class Signature>
class Event;

template <class... A>
class Event<void(A...)> {
 public:
  using Handler = std::function<void(A...)>;

  // Sets (or with nullptr clears) the owner's handler; connected handlers stay.
  Event& operator=(Handler handler) {
    own_ = std::move(handler);
    return *this;
  }
  Event& operator=(std::nullptr_t) {
    own_ = nullptr;
    return *this;
  }

  // Connects a further handler; the number given back disconnects it.
  int32_t connect(Handler handler) {
    sinks_.emplace_back(++lastId_, std::move(handler));
    return lastId_;
  }
  void disconnect(int32_t id) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
      if (it->first == id) {
        sinks_.erase(it);
        return;
      }
    }
  }

  explicit operator bool() const { return own_ || !sinks_.empty(); }

  void operator()(A... args) const {
    Handler own = own_;
    auto sinks = sinks_;
    if (own) own(args...);
    for (auto& s : sinks) {
      if (s.second) s.second(args...);
    }
  }

 private:
  Handler own_;
  std::vector<std::pair<int32_t, Handler>> sinks_;
  int32_t lastId_ = 0;
};

}  // namespace forms
