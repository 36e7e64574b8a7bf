#include "Platform/System/HelpService.h"

#include "Platform/Runtime/Error.h"
#include "Platform/System/Process.h"

namespace sys {

bool DesktopHelp::show(const HelpRequest& request) {
  try {
    Process::start({"xdg-open", request.file});
    return true;
  } catch (const rt::Error&) {
    return false;
  }
}

bool RecordingHelp::show(const HelpRequest& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  return true;
}

std::vector<HelpRequest> RecordingHelp::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

namespace {
std::mutex serviceMutex;
std::shared_ptr<HelpService>& current() {
  static std::shared_ptr<HelpService> s = std::make_shared<DesktopHelp>();
  return s;
}
}  // namespace

HelpService& helpService() {
  std::lock_guard lock(serviceMutex);
  return *current();
}

void setHelpService(std::shared_ptr<HelpService> service) {
  std::lock_guard lock(serviceMutex);
  // A replaced service stays alive: a caller may still be inside it.
  static std::vector<std::shared_ptr<HelpService>> retired;
  retired.push_back(std::move(current()));
  current() = service ? std::move(service) : std::make_shared<DesktopHelp>();
}

}  // namespace sys
