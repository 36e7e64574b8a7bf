#include "Platform/FolvexCapture/HubOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileError.h"
#include "Platform/System/Faults.h"
#include "Platform/System/Path.h"

namespace folvex::hub {

namespace {


sys::FileIdentity identityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

[[noreturn]] void refuseLink(const std::string& path, const std::string& why) {
  rt::raise(rt::err::PathFileAccess, "", "The output folder " + path + " is a link" + why + ".");
}

// Raises the error of a failed call on the folder: OutputBlocked, naming the
// folder, when the machine is the cause.
[[noreturn]] void raiseOutputError(int error, sys::FileTarget target, const std::string& folder) {
  int32_t number = 0;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      number = rt::err::DiskFull;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      number = rt::err::PermissionDenied;
      break;
    case EIO:
    case ENOENT:
      number = sys::fileErrorNumber(error, sys::FileTarget::Folder);
      break;
    default:
      sys::raiseFileError(error, target);
  }
  throw OutputBlocked(number, "", rt::runtimeErrorText(number) + " (" + folder + ")");
}

}  // namespace

std::optional<sys::FileIdentity> linkedFolder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return std::nullopt;
  }
  return identityOf(st);
}

OutputFolder::OutputFolder(std::string path, std::optional<sys::FileIdentity> acceptedLink)
    : path_(sys::resolvePath(path)) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ >= 0) return;
  const int error = errno;
  struct stat st {};
  if ((error != ELOOP && error != ENOTDIR) || ::lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    raiseOutputError(error, sys::FileTarget::Folder, path_);
  }
  if (!acceptedLink) refuseLink(path_, "");
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && identityOf(st) == *acceptedLink) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  refuseLink(path_, " to another folder than when the server started");
}

OutputFolder::~OutputFolder() {
  if (fd_ >= 0) ::close(fd_);
}

sys::FileIdentity OutputFolder::write(const std::string& name, const std::string& data, std::string_view owner) const {
  if (!sys::isPlainName(name) || !sys::isPlainName(owner)) rt::raise(rt::err::InvalidCall);
  const std::string target = sys::joinPath(path_, name);
  if (sys::faultActive(sys::Fault::ReadOnlyFolder, path_)) raiseOutputError(EACCES, sys::FileTarget::File, path_);
  if (sys::faultActive(sys::Fault::DiskFull, target)) raiseOutputError(ENOSPC, sys::FileTarget::File, path_);
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    rt::raise(rt::err::PathFileAccess);
  }
  std::string temp;
  const int fd = sys::createReplacement(fd_, name, owner, temp);
  if (fd < 0) raiseOutputError(errno, sys::FileTarget::Folder, path_);
  int error = 0;
  for (size_t done = 0; done < data.size() && error == 0;) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (error == 0 && ::fstat(fd, &st) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(fd_, temp.c_str(), 0);
    raiseOutputError(error, sys::FileTarget::File, path_);
  }
  return identityOf(st);
}

std::optional<sys::FileIdentity> OutputFolder::identity(const std::string& name) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identityOf(st);
}

void OutputFolder::remove(const std::string& name) const {
  if (::unlinkat(fd_, name.c_str(), 0) != 0) sys::raiseFileError(errno, sys::FileTarget::File);
}

}  // namespace folvex::hub
