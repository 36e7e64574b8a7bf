#include "Notifier/EngineContext.h"

#include <algorithm>

#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"

namespace notifier {

EngineContext::EngineContext() {
  options_.lockEnforce = true;
  options_.lockRetry.attempts = kLockAttempts;  // no pause: the engine's wait in the kernel's queue
}

EngineContext::~EngineContext() { closeAll(); }

xb::Table* EngineContext::open(const std::string& path) {
  try {
    tables_.push_back(xb::Table::open(sys::resolvePath(path), options_));
    return tables_.back().get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

xb::Table* EngineContext::openWithRetry(const std::string& path, int attempts, int64_t pauseMs) {
  for (int i = 0; i < attempts; ++i) {
    if (xb::Table* t = open(path)) return t;
    sys::clock().pause(pauseMs);
  }
  return nullptr;
}

void EngineContext::close(xb::Table* table) {
  auto it = std::find_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t.get() == table; });
  if (it == tables_.end()) return;
  try {
    (*it)->close();
  } catch (const std::exception&) {
    // A failed final write is the caller's to detect by flushing first; closing goes on.
  }
  tables_.erase(it);
}

void EngineContext::closeAll() {
  while (!tables_.empty()) close(tables_.back().get());
}

EngineContext& libraryContext() {
  static EngineContext context;
  return context;
}

}  // namespace notifier
