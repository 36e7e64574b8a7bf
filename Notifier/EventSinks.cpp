#include "Notifier/EventSinks.h"

#include <algorithm>
#include <utility>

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

// Events handed over to one client apartment, and whether a delivery is queued
// to it (or running there), which takes them all.
struct EventSinks::Outbox {
  explicit Outbox(std::shared_ptr<rt::Apartment> owner) : apartment(std::move(owner)) {}

  struct Item {
    std::shared_ptr<const Registered> sinks;  // as registered when the event was fired
    EventBatch::Event event;
  };

  const std::shared_ptr<rt::Apartment> apartment;
  std::mutex lock;          // guards the three below
  std::vector<Item> items;  // handed over, not yet taken by a delivery
  bool queued = false;
  int waiters = 0;          // threads waiting for it to empty or make room

  bool empty() {
    std::lock_guard hold(lock);
    return items.empty() && !queued;
  }
  bool full() {
    std::lock_guard hold(lock);
    return items.size() >= kHeldEvents;
  }
};

namespace {

// One event to each sink of `apartment` in registration order.
template <class Registered>
void deliver(const Registered& sinks, const EventBatch::Event& event, const std::shared_ptr<rt::Apartment>& apartment) {
  for (const auto& sink : sinks) {
    if (sink.owner() != apartment) continue;
    std::vector<rt::Variant> callArgs = event.args;
    try {
      sink.call([&](rt::Object& o) { return o.invoke(event.dispid, rt::InvokeKind::Method, callArgs); });
    } catch (...) {
      // A handler's failure stays with that sink and that event.
    }
  }
}

// Runs `change` on the outbox under its lock; then wakes the threads waiting for
// it, if any (they look again at once).
template <class Outbox, class Change>
void changeOutbox(Outbox& box, Change&& change) {
  bool waited;
  {
    std::lock_guard hold(box.lock);
    change();
    waited = box.waiters > 0;
  }
  if (waited) rt::wakeWaiters();
}

// Waits, running the caller's queue, until `done` holds for the outbox.
template <class Outbox, class Done>
void waitForOutbox(Outbox& box, Done&& done) {
  {
    std::lock_guard hold(box.lock);
    ++box.waiters;
  }
  rt::waitPumping([&] { return done(); });
  std::lock_guard hold(box.lock);
  --box.waiters;
}

}  // namespace

std::shared_ptr<EventSinks::Outbox> EventSinks::outboxOf(const std::shared_ptr<rt::Apartment>& apartment) {
  std::lock_guard hold(lock_);
  for (const auto& box : outboxes_)
    if (box->apartment == apartment) return box;
  // Those of client threads that have ended go.
  std::erase_if(outboxes_, [](const auto& box) { return box->apartment->closed() && box->empty(); });
  return outboxes_.emplace_back(std::make_shared<Outbox>(apartment));
}

void EventSinks::fire(const EventBatch& batch) {
  if (batch.events().empty()) return;
  std::shared_ptr<const Registered> sinks;
  {
    std::lock_guard hold(lock_);
    sinks = registered_;
  }
  if (!sinks) return;
  // The apartments in the order of their first sink.
  std::vector<std::shared_ptr<rt::Apartment>> apartments;
  for (const auto& sink : *sinks)
    if (std::find(apartments.begin(), apartments.end(), sink.owner()) == apartments.end())
      apartments.push_back(sink.owner());
  for (const auto& apartment : apartments) {
    if (!apartment || apartment->isCurrent()) {
      for (const EventBatch::Event& event : batch.events()) deliver(*sinks, event, apartment);
      continue;
    }
    const std::shared_ptr<Outbox> box = outboxOf(apartment);
    bool queue = false;
    {
      std::lock_guard hold(box->lock);
      for (const EventBatch::Event& event : batch.events()) box->items.push_back(Outbox::Item{sinks, event});
      queue = !std::exchange(box->queued, true);
    }
    if (queue) {
      // The delivery takes what the outbox holds until it finds it empty; a
      // client whose thread has ended gets nothing more.
      apartment->post(
          [box] {
            for (;;) {
              std::vector<Outbox::Item> items;
              changeOutbox(*box, [&] {
                items.swap(box->items);
                if (items.empty()) box->queued = false;
              });
              if (items.empty()) return;
              for (const Outbox::Item& item : items) deliver(*item.sinks, item.event, box->apartment);
            }
          },
          [box] {
            changeOutbox(*box, [&] {
              box->items.clear();
              box->queued = false;
            });
          });
    }
    if (box->full()) waitForOutbox(*box, [&] { return !box->full(); });
  }
}

void EventSinks::drain() {
  std::vector<std::shared_ptr<Outbox>> boxes;
  {
    std::lock_guard hold(lock_);
    boxes = outboxes_;
  }
  for (const auto& box : boxes)
    if (!box->empty()) waitForOutbox(*box, [&] { return box->empty(); });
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
