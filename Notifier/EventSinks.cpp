#include "Notifier/EventSinks.h"

#include "Platform/Runtime/Error.h"

namespace notifier {

EventSinks::~EventSinks() { revokeSinks(); }

void EventSinks::registerSinks(const std::vector<rt::Ref<SinkConnection>>& entries) {
  auto registered = std::make_shared<Registered>();
  for (const auto& connection : entries) {
    if (!connection || !connection->sink) continue;  // a disconnected sink's entry: the sinks after it still count
    registered->emplace_back(rt::Ref<rt::Object>(connection->sink.get()), connection->apartment);
  }
  std::shared_ptr<const Registered> old;
  {
    std::lock_guard hold(lock_);
    old = std::exchange(registered_, std::move(registered));
  }
}

void EventSinks::revokeSinks() {
  std::shared_ptr<const Registered> old;
  std::lock_guard hold(lock_);
  old = std::exchange(registered_, nullptr);
  // `old` is released after the lock: the last reference hands each sink back to
  // its apartment.
}

size_t EventSinks::registeredCount() const {
  std::lock_guard hold(lock_);
  return registered_ ? registered_->size() : 0;
}

void EventSinks::fire(int32_t dispid, const std::vector<rt::Variant>& args) {
  std::shared_ptr<const Registered> sinks;
  {
    std::lock_guard hold(lock_);
    sinks = registered_;
  }
  if (!sinks) return;
  for (const auto& sink : *sinks) {
    std::vector<rt::Variant> callArgs = args;
    try {
      sink.call([&](rt::Object& o) { return o.invoke(dispid, rt::InvokeKind::Method, callArgs); });
    } catch (...) {
      // A handler's failure, or a client whose thread has ended, stays with that sink.
    }
  }
}

void EventSinks::workflowStatusChanged(const std::string& workflow, int32_t status) {
  fire(dispid_events::WorkflowStatusChanged, {rt::Variant(workflow), rt::Variant(status)});
}

void EventSinks::activeDocLogChanged() { fire(dispid_events::ActiveDocLogChanged, {}); }

void EventSinks::finishedDocLogChanged() { fire(dispid_events::FinishedDocLogChanged, {}); }

void EventSinks::stationLogChanged(const std::string& fileName) {
  fire(dispid_events::StationLogChanged, {rt::Variant(fileName)});
}

}  // namespace notifier
