// The output folder of one job, pinned: opened once, and every entry of it then
// reached through that handle (openat, renameat, unlinkat, never following a link
// at the entry), so that a folder swapped for a link while the job runs cannot
// send its PDF, or the temporary file beside it, anywhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"

namespace folvex::hub {

// The output folder cannot take a file now for a cause of the machine, not of
// the job: its disk is full, a permission is denied, the folder is missing or
// its disk fails. The job waits and is tried again once the cause has gone.
class OutputBlocked : public rt::Error {
 public:
  using rt::Error::Error;
};

class OutputFolder {
 public:
  // Opens the folder `path`. A link in its place is refused (75, naming the path)
  // unless it leads to `acceptedLink`, the folder it led to when the server
  // started (an operator may point an output folder elsewhere on purpose). A
  // folder missing or denied raises OutputBlocked.
  OutputFolder(std::string path, std::optional<sys::FileIdentity> acceptedLink);
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::string& path() const { return path_; }

  // Writes `data` as the file `name`: a new file beside it, named for `owner` as
  // sys::removeTemporaryFiles knows it, renamed over it. An entry of that name that
  // is not a regular file is refused (75). The file layer's injected faults apply.
  // A full disk (61), a denied permission (70) or a failing disk raise OutputBlocked.
  sys::FileIdentity write(const std::string& name, const std::string& data, std::string_view owner) const;
  // The identity of the regular file `name`; none when missing or not a regular file.
  std::optional<sys::FileIdentity> identity(const std::string& name) const;
  // Deletes the entry `name`.
  void remove(const std::string& name) const;

 private:
  std::string path_;
  int fd_ = -1;
};

// The folder `path` leads to when it is a link; none when it is not one (or missing).
std::optional<sys::FileIdentity> linkedFolder(const std::string& path);

}  // namespace folvex::hub
