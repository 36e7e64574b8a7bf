// The sinks a notifier's watch threads call: registered in the process-wide
// interface table when the notifier is initialised, fetched by a watch thread for
// each event, and called there late-bound, so that every call runs on the thread
// that connected the sink while the watch thread waits for it to return.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Notifier/CaptureNotifierEvents.h"
#include "Notifier/WatchScan.h"

namespace notifier {

class EventSinks : public ScanEvents {
 public:
  EventSinks() = default;
  ~EventSinks() override;  // revokes what is still registered
  EventSinks(const EventSinks&) = delete;
  EventSinks& operator=(const EventSinks&) = delete;

  // Registers the connection point's sinks (on the calling thread, which the
  // calls will reach) in entry order. Empty entries that disconnections left are
  // passed over; a sink that cannot be registered ends the registration, and the
  // ones before it are served.
  void registerSinks(const std::vector<rt::Ref<_ICaptureNotifierEvents>>& entries);
  // Revokes every registered sink.
  void revokeSinks();
  size_t registeredCount() const;

  // The events, for a watch thread: each registered sink is called in turn; a
  // failed or refused call is not retried and does not stop the others.
  void workflowStatusChanged(const std::string& workflow, int32_t status) override;
  void activeDocLogChanged() override;
  void finishedDocLogChanged() override;
  void stationLogChanged(const std::string& fileName) override;

 private:
  void fire(int32_t dispid, std::vector<rt::Variant> args);

  mutable std::mutex lock_;  // guards cookies_; never held during a call to a sink
  std::vector<uint32_t> cookies_;
};

}  // namespace notifier
