// _ICaptureNotifierEvents: the events a notifier raises while it is initialised,
// and the connection point through which clients connect their sinks.
//
// A sink is called late-bound (invoke with the event's dispatch identifier and
// its arguments in call order), on the thread that connected it, while that
// thread pumps or waits. A C++ client derives from the class and overrides the
// events it handles; the default invoke maps the dispatch identifiers to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Runtime/ConnectionPoint.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace notifier {

namespace dispid_events {
inline constexpr int32_t WorkflowStatusChanged = 1;  // text Workflow, long Status
inline constexpr int32_t ActiveDocLogChanged = 2;
inline constexpr int32_t FinishedDocLogChanged = 3;
inline constexpr int32_t StationLogChanged = 4;  // text station (the table's file name, with ".DBF")
}  // namespace dispid_events

class _ICaptureNotifierEvents : public virtual rt::Object {
 public:
  // A workflow's state table changed and could be read; `Status` is the
  // CaptureWorkflowStatus of its PipeStatus, 0 for a value outside 1 to 4.
  virtual void WorkflowStatusChanged(const std::string& Workflow, int32_t Status);
  virtual void ActiveDocLogChanged();
  virtual void FinishedDocLogChanged();
  // A station's event table changed; `station` is its file name with ".DBF".
  virtual void StationLogChanged(const std::string& station);

  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;
  std::string typeName() const override { return "_ICaptureNotifierEvents"; }
};

// The notifier's side of the connection: one connection point for
// _ICaptureNotifierEvents. A disconnection leaves an empty entry in its list.
class ICaptureNotifierEventSource : public virtual rt::Object {
 public:
  // Connects a sink of the calling thread; the cookie unadvises it. The sinks
  // connected at the last NotifierInitialize are the ones that get events.
  virtual uint32_t Advise(rt::Ref<_ICaptureNotifierEvents> sink) = 0;
  // Unknown cookie: rt::CONNECT_E_NOCONNECTION.
  virtual void Unadvise(uint32_t cookie) = 0;
};

}  // namespace notifier
