#include "Notifier/EventSinks.h"

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/InterfaceTable.h"

namespace notifier {

EventSinks::~EventSinks() { revokeSinks(); }

void EventSinks::registerSinks(const std::vector<rt::Ref<_ICaptureNotifierEvents>>& entries) {
  std::vector<uint32_t> cookies;
  for (const auto& sink : entries) {
    if (!sink) continue;  // a disconnected sink's entry: the sinks after it still count
    try {
      cookies.push_back(rt::InterfaceTable::registerInterface(rt::Ref<rt::Object>(sink.get())));
    } catch (const rt::Error&) {
      break;
    }
  }
  std::lock_guard hold(lock_);
  cookies_ = std::move(cookies);
}

void EventSinks::revokeSinks() {
  std::vector<uint32_t> cookies;
  {
    std::lock_guard hold(lock_);
    cookies.swap(cookies_);
  }
  for (uint32_t cookie : cookies) {
    try {
      rt::InterfaceTable::revokeInterface(cookie);
    } catch (const rt::Error&) {
      // Already gone.
    }
  }
}

size_t EventSinks::registeredCount() const {
  std::lock_guard hold(lock_);
  return cookies_.size();
}

void EventSinks::fire(int32_t dispid, std::vector<rt::Variant> args) {
  std::vector<uint32_t> cookies;
  {
    std::lock_guard hold(lock_);
    cookies = cookies_;
  }
  // Fetch every sink for this thread first; the first that cannot be fetched
  // ends the list.
  std::vector<rt::Ref<rt::Object>> sinks;
  for (uint32_t cookie : cookies) {
    try {
      sinks.push_back(rt::InterfaceTable::getDispatch(cookie));
    } catch (const rt::Error&) {
      break;
    }
  }
  for (const auto& sink : sinks) {
    std::vector<rt::Variant> callArgs = args;
    try {
      sink->invoke(dispid, rt::InvokeKind::Method, callArgs);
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
