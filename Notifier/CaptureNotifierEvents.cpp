#include "Notifier/CaptureNotifierEvents.h"

#include "Platform/Runtime/Dispatch.h"

namespace notifier {
namespace {

const rt::DispatchMap<_ICaptureNotifierEvents>& members() {
  using Self = _ICaptureNotifierEvents;
  using Args = std::vector<rt::Variant>;
  namespace d = dispid_events;
  static const rt::DispatchMap<Self> map = [] {
    rt::DispatchMap<Self> m;
    m.method("WorkflowStatusChanged", d::WorkflowStatusChanged, [](Self& s, Args& a) {
      s.WorkflowStatusChanged(rt::textArg(a, 0), rt::longArg(a, 1));
      return rt::Variant();
    });
    m.method("ActiveDocLogChanged", d::ActiveDocLogChanged, [](Self& s, Args&) {
      s.ActiveDocLogChanged();
      return rt::Variant();
    });
    m.method("FinishedDocLogChanged", d::FinishedDocLogChanged, [](Self& s, Args&) {
      s.FinishedDocLogChanged();
      return rt::Variant();
    });
    m.method("StationLogChanged", d::StationLogChanged, [](Self& s, Args& a) {
      s.StationLogChanged(rt::textArg(a, 0));
      return rt::Variant();
    });
    return m;
  }();
  return map;
}

}  // namespace

// A sink handles only the events it overrides; the others do nothing.
void _ICaptureNotifierEvents::WorkflowStatusChanged(const std::string&, int32_t) {}
void _ICaptureNotifierEvents::ActiveDocLogChanged() {}
void _ICaptureNotifierEvents::FinishedDocLogChanged() {}
void _ICaptureNotifierEvents::StationLogChanged(const std::string&) {}

int32_t _ICaptureNotifierEvents::idOfName(const std::string& name) { return members().idOfName(name); }

rt::Variant _ICaptureNotifierEvents::invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) {
  return members().invoke(*this, dispid, kind, args);
}

}  // namespace notifier
