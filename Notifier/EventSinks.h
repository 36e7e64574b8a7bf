// The sinks a notifier's watch threads call. A sink is connected together with
// the apartment of the thread that connected it (its SinkConnection); the
// notifier registers the sinks connected when it is initialised, and each event
// is delivered late-bound in that apartment. So a handler runs on the thread that
// connected it, whichever thread initialised the notifier and whether or not that
// thread still runs. A watch thread hands a turn's events over and goes on to
// its next turn, so that a client thread slow to take them holds up neither the
// watch nor the changes after them; a stop waits until what was handed over has
// been delivered.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Notifier/CaptureNotifierEvents.h"
#include "Notifier/WatchScan.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/InterfaceTable.h"

namespace notifier {

// One entry of the notifier's connection point: the sink and the apartment of
// the thread that connected it, recorded at Advise.
class SinkConnection : public rt::Object {
 public:
  SinkConnection(rt::Ref<_ICaptureNotifierEvents> sink, std::shared_ptr<rt::Apartment> apartment)
      : sink(std::move(sink)), apartment(std::move(apartment)) {}
  const rt::Ref<_ICaptureNotifierEvents> sink;
  const std::shared_ptr<rt::Apartment> apartment;
};

// The events of one turn of a watch, in the order its scan reported them.
class EventBatch : public ScanEvents {
 public:
  struct Event {
    int32_t dispid;
    std::vector<rt::Variant> args;  // in call order
  };

  void workflowStatusChanged(const std::string& workflow, int32_t status) override;
  void activeDocLogChanged() override;
  void finishedDocLogChanged() override;
  void stationLogChanged(const std::string& fileName) override;

  const std::vector<Event>& events() const { return events_; }

 private:
  std::vector<Event> events_;
};

class EventSinks {
 public:
  EventSinks() = default;
  ~EventSinks();  // revokes what is still registered
  EventSinks(const EventSinks&) = delete;
  EventSinks& operator=(const EventSinks&) = delete;

  // Registers the connection point's sinks in entry order, each for the
  // apartment that connected it. Empty entries that disconnections left are
  // passed over, and the sinks after them still count.
  void registerSinks(const std::vector<rt::Ref<SinkConnection>>& entries);
  // Revokes every registered sink; each sink is released in its own apartment.
  void revokeSinks();
  size_t registeredCount() const;

  // A turn's events, for a watch thread: each event in order to each registered
  // sink in order. The events for the sinks of another apartment join that
  // apartment's outbox, and one call queued to the apartment delivers all that
  // its outbox holds by the time it runs (so a client thread costs one call per
  // wake, not one per event or turn); those of the calling thread's own
  // apartment are delivered at once. A watch thread waits only while an outbox
  // holds kHeldEvents events (a client thread that stopped taking them), running
  // its own queue. A failed or refused call (a handler's error, an apartment whose
  // thread has ended) is not retried and stops neither the other events nor the
  // other sinks.
  void fire(const EventBatch& batch);

  // Waits, running the caller's queue, until every event fired so far has been
  // delivered, or dropped with an apartment whose thread ended. Not from inside
  // a handler: the delivery it is part of would wait for itself.
  void drain();

  // Events an outbox holds at most before the watch waits for its client.
  static constexpr size_t kHeldEvents = 10000;

 private:
  using Registered = std::vector<rt::Marshaled<rt::Object>>;
  struct Outbox;

  std::shared_ptr<Outbox> outboxOf(const std::shared_ptr<rt::Apartment>& apartment);

  mutable std::mutex lock_;  // guards registered_ and outboxes_; never held during a call to a sink
  // Shared with the firing watch thread and the events it handed over, so that a
  // revocation meanwhile does not release a sink under its call.
  std::shared_ptr<const Registered> registered_;
  std::vector<std::shared_ptr<Outbox>> outboxes_;  // one for each client apartment that had events
};

}  // namespace notifier
