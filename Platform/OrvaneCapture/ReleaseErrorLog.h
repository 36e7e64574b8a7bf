// LogError of the setup and release data: the capture product's error log for a
// release script. Every call is recorded, so that tests and the tools can show
// what a script reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Runtime/Object.h"

namespace orvane {

// The six arguments of one LogError call, as given.
struct LoggedError {
  int32_t errorNumber = 0;
  int32_t severity = 0;
  int32_t category = 0;
  std::string message;
  std::string source;
  int32_t line = 0;
  bool operator==(const LoggedError&) const = default;
};

class ReleaseErrorLog : public virtual rt::Object {
 public:
  virtual void LogError(int32_t errorNumber, int32_t severity, int32_t category, const std::string& message,
                        const std::string& source, int32_t line) = 0;
  // Every call so far, oldest first.
  virtual std::vector<LoggedError> LoggedErrors() = 0;
};

}  // namespace orvane
