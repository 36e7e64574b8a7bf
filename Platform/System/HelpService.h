// Opening a help file, as a service: programs open the file with the desktop's
// viewer; tests install a RecordingHelp that keeps the requests. A component
// never starts a help viewer any other way.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sys {

struct HelpRequest {
  enum Kind { WinHelp, HtmlHelp } kind = WinHelp;
  std::string file;
  int32_t contextId = 0;  // the topic asked for; a desktop viewer opens the file at its start
};

class HelpService {
 public:
  virtual ~HelpService() = default;
  // Opens the help file; false when the help system itself cannot be started.
  // Whether the viewer then finds the file is its own affair.
  virtual bool show(const HelpRequest& request) = 0;
};

// The service in force for the process (a DesktopHelp until a program or test
// installs another). The caller keeps the installed service alive.
HelpService& help();
void setHelp(HelpService* service);

// Starts the viewer program with the file's absolute path as its last argument:
// an argument vector, no shell, so nothing in the file name is interpreted; the
// absolute path keeps a name such as "-x" or "http:..." from reading as an
// option or an address. The viewer runs on without being waited for.
class DesktopHelp : public HelpService {
 public:
  // The viewer's program (found on PATH when it has no "/") and leading arguments.
  explicit DesktopHelp(std::vector<std::string> viewer = {"xdg-open"});
  bool show(const HelpRequest& request) override;

 private:
  std::vector<std::string> viewer_;
};

// Records every request; answers `available` (true unless a test says otherwise).
class RecordingHelp : public HelpService {
 public:
  bool show(const HelpRequest& request) override;
  void setAvailable(bool available);
  std::vector<HelpRequest> requests() const;

 private:
  mutable std::mutex lock_;
  bool available_ = true;
  std::vector<HelpRequest> requests_;
};

}  // namespace sys
