#include "Platform/XBase/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileError.h"
#include "Platform/System/FileSystem.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

void raiseFileError(int e, const std::string& path) {
  const int32_t number = sys::fileErrorNumber(e, sys::FileTarget::File);
  rt::raise(number, kSource, rt::runtimeErrorText(number) + ": " + path);
}

// Writes honour the system layer's injected faults (a full disk, a read-only
// folder), as every file operation of the pack does.
namespace {
int writesBeforeFailure = -1;
bool dieAtFailure = false;
}  // namespace

void failWriteAfter(int writes, bool die) {
  writesBeforeFailure = writes;
  dieAtFailure = die;
}

void checkWriteFaults(const std::string& path) {
  if (writesBeforeFailure >= 0 && writesBeforeFailure-- == 0) {
    if (dieAtFailure) ::_exit(0);
    raiseFileError(ENOSPC, path);
  }
  sys::checkFault(sys::Fault::DiskFull, path);
  sys::checkFault(sys::Fault::ReadOnlyFolder, path);
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(other.writable_), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    writable_ = other.writable_;
    path_ = std::move(other.path_);
  }
  return *this;
}

File::~File() { close(); }

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

File File::openShared(const std::string& path) {
  File f;
  f.path_ = resolveCase(path);
  // Never through a link: a table replaced by one would be read and written
  // wherever it points.
  f.fd_ = ::open(f.path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  f.writable_ = true;
  if (f.fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    f.fd_ = ::open(f.path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    f.writable_ = false;
  }
  if (f.fd_ < 0 && errno == ELOOP) {
    rt::raise(rt::err::PathFileAccess, kSource,
              rt::runtimeErrorText(rt::err::PathFileAccess) + ": " + path + " is a link");
  }
  if (f.fd_ < 0) raiseFileError(errno, path);
  struct stat st {};
  if (::fstat(f.fd_, &st) == 0 && S_ISDIR(st.st_mode)) raiseFileError(EISDIR, path);
  return f;
}

File File::create(const std::string& path) {
  checkWriteFaults(path);
  File f;
  f.path_ = path;
  // A new file, never through a link: an entry planted under the name (a link to a
  // file elsewhere, a FIFO) is refused instead of written through. A regular file
  // of that name is an earlier table being replaced.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) raiseFileError(ELOOP, path);
    if (::unlink(path.c_str()) != 0) raiseFileError(errno, path);
  }
  f.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (f.fd_ < 0) raiseFileError(errno, path);
  f.writable_ = true;
  return f;
}

uint64_t File::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) raiseFileError(errno, path_);
  return static_cast<uint64_t>(st.st_size);
}

FileStamp File::stamp() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) raiseFileError(errno, path_);
  auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
                   ns(st.st_mtim), ns(st.st_ctim)};
}

std::string File::readAt(uint64_t offset, size_t n) const {
  std::string out(n, '\0');
  out.resize(readInto(offset, out.data(), n));
  return out;
}

size_t File::readInto(uint64_t offset, char* out, size_t n) const {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseFileError(errno, path_);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

void File::writeAt(uint64_t offset, std::string_view bytes) {
  if (!writable_) fail(err::ReadOnly, "Table opened for reading only: " + path_);
  checkWriteFaults(path_);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t r = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseFileError(errno, path_);
    }
    done += static_cast<size_t>(r);
  }
}

void File::putBack(uint64_t offset, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t r = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) raiseFileError(errno, path_);
    done += static_cast<size_t>(r);
  }
}

void File::cutBack(uint64_t length) {
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) raiseFileError(errno, path_);
}

uint64_t WriteJournal::remember(File& f) {
  for (const auto& [file, size] : sizes_)
    if (file == &f) return size;
  return sizes_.emplace_back(&f, f.size()).second;
}

void WriteJournal::write(File& f, uint64_t offset, std::string_view bytes, std::optional<std::string_view> old) {
  // Bytes past the file's first length need no keeping: the rollback cuts the
  // file back to that length.
  const uint64_t before = remember(f);
  const size_t kept = offset >= before ? 0 : static_cast<size_t>(std::min<uint64_t>(bytes.size(), before - offset));
  std::string keep;
  if (kept > 0) keep = old && old->size() >= kept ? std::string(old->substr(0, kept)) : f.readAt(offset, kept);
  entries_.push_back({&f, offset, std::move(keep)});
  f.writeAt(offset, bytes);
}

void WriteJournal::truncate(File& f, uint64_t length) {
  remember(f);
  const uint64_t size = f.size();
  if (size > length) entries_.push_back({&f, length, f.readAt(length, static_cast<size_t>(size - length))});
  f.truncate(length);
}

bool WriteJournal::rollback() noexcept {
  bool whole = true;
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
    try {
      e->file->putBack(e->offset, e->old);
    } catch (...) {
      whole = false;
    }
  }
  for (const auto& [file, size] : sizes_) {
    try {
      if (file->size() != size) file->cutBack(size);
    } catch (...) {
      whole = false;
    }
  }
  entries_.clear();
  sizes_.clear();
  return whole;
}

void File::truncate(uint64_t length) {
  checkWriteFaults(path_);
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) raiseFileError(errno, path_);
}

bool fileExists(const std::string& path) { return sys::fileExists(path); }

std::string resolveCase(const std::string& path) { return sys::resolvePath(path); }

std::string tableAlias(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return rt::ucase(name.substr(0, name.rfind('.')));
}

std::string companionPath(const std::string& path, const std::string& ext) {
  const size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
  std::string wanted = ext;
  // Keep the letter case of the table's extension: "a.dbf" goes with "a.cdx".
  const std::string own = path.substr(dot);
  const bool lower = own.size() > 1 && rt::isAsciiLower(own[1]);
  if (lower) wanted = rt::lcase(ext);
  return resolveCase(path.substr(0, dot) + wanted);
}

}  // namespace xb
