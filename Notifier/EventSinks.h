// The sinks a notifier's watch threads call. A sink is connected together with
// the apartment of the thread that connected it (its SinkConnection); the
// notifier registers the sinks connected when it is initialised, and a watch
// thread calls each of them late-bound in that apartment, while the watch thread
// waits for the call to return. So a handler runs on the thread that connected
// it, whichever thread initialised the notifier and whether or not that thread
// still runs.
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
  // sink in order. The calls to the sinks of one apartment go over as one call
  // into that apartment, which the watch thread waits for (so a turn costs one
  // round trip per client thread, not one per event). A failed or refused call
  // (a handler's error, an apartment whose thread has ended) is not retried and
  // stops neither the other events nor the other sinks.
  void fire(const EventBatch& batch);

 private:
  using Registered = std::vector<rt::Marshaled<rt::Object>>;

  mutable std::mutex lock_;  // guards registered_; never held during a call to a sink
  // Shared with the firing watch thread, so that a revocation meanwhile does not
  // release a sink under its call.
  std::shared_ptr<const Registered> registered_;
};

}  // namespace notifier
