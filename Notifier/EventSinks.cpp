#include "Notifier/EventSinks.h"

#include <algorithm>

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

void EventSinks::fire(const EventBatch& batch) {
  if (batch.events().empty()) return;
  std::shared_ptr<const Registered> sinks;
  {
    std::lock_guard hold(lock_);
    sinks = registered_;
  }
  if (!sinks) return;
  // The apartments in the order of their first sink; each receives, in one call,
  // every event for each of its sinks in registration order.
  std::vector<std::shared_ptr<rt::Apartment>> apartments;
  for (const auto& sink : *sinks)
    if (std::find(apartments.begin(), apartments.end(), sink.owner()) == apartments.end())
      apartments.push_back(sink.owner());
  for (const auto& apartment : apartments) {
    auto deliver = [&] {
      for (const EventBatch::Event& event : batch.events()) {
        for (const auto& sink : *sinks) {
          if (sink.owner() != apartment) continue;
          std::vector<rt::Variant> callArgs = event.args;
          try {
            sink.call([&](rt::Object& o) { return o.invoke(event.dispid, rt::InvokeKind::Method, callArgs); });
          } catch (...) {
            // A handler's failure stays with that sink and that event.
          }
        }
      }
    };
    try {
      if (apartment && !apartment->isCurrent())
        apartment->callSync(deliver);
      else
        deliver();
    } catch (...) {
      // A client whose thread has ended gets nothing more.
    }
  }
}

void EventBatch::workflowStatusChanged(const std::string& workflow, int32_t status) {
  events_.push_back({dispid_events::WorkflowStatusChanged, {rt::Variant(workflow), rt::Variant(status)}});
}

void EventBatch::activeDocLogChanged() { events_.push_back({dispid_events::ActiveDocLogChanged, {}}); }

void EventBatch::finishedDocLogChanged() { events_.push_back({dispid_events::FinishedDocLogChanged, {}}); }

void EventBatch::stationLogChanged(const std::string& fileName) {
  events_.push_back({dispid_events::StationLogChanged, {rt::Variant(fileName)}});
}

}  // namespace notifier
