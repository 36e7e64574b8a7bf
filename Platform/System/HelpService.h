// Opening help files: the programs hand them to the desktop's viewer; tests
// install a recorder and look at the requests.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sys {

// The command numbers of the original help calls.
inline constexpr int32_t kHelpContext = 1;       // a help file's topic by context id
inline constexpr int32_t kHtmlHelpContext = 15;  // a compiled HTML help file's topic by context id

struct HelpRequest {
  std::string file;
  int32_t command = kHelpContext;
  int32_t context = 0;
  bool operator==(const HelpRequest&) const = default;
};

class HelpService {
 public:
  virtual ~HelpService() = default;
  // Shows the help; false when no viewer could be started.
  virtual bool show(const HelpRequest& request) = 0;
};

// Opens the file with the desktop's viewer (xdg-open, started with an argument
// vector, not waited for).
class DesktopHelp : public HelpService {
 public:
  bool show(const HelpRequest& request) override;
};

// Keeps the requests for a test to read.
class RecordingHelp : public HelpService {
 public:
  bool show(const HelpRequest& request) override;
  std::vector<HelpRequest> requests() const;

 private:
  mutable std::mutex mutex_;
  std::vector<HelpRequest> requests_;
};

// The process-wide help service (the desktop's unless replaced); null restores it.
HelpService& helpService();
void setHelpService(std::shared_ptr<HelpService> service);

}  // namespace sys
