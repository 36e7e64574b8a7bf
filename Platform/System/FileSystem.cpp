#include "Platform/System/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <random>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/CaseIndex.h"
#include "Platform/System/FileError.h"
#include "Platform/System/Faults.h"
#include "Platform/System/Path.h"

namespace sys {

namespace chr = std::chrono;

namespace {

constexpr const char* kAttributeName = "user.qor.attributes";
constexpr uint32_t kStoredBits = attr::Hidden | attr::System | attr::Archive;

// Closes a descriptor when the scope ends.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool lstatOf(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

WallTime wallTimeOf(const struct timespec& ts) {
  return WallTime(chr::duration_cast<WallTime::duration>(chr::seconds(ts.tv_sec) + chr::nanoseconds(ts.tv_nsec)));
}

// Names in `folder`, as stored, in readdir order.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  detail::countFolderListing();
  DirHandle dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return names;
  while (dirent* e = readdir(dir.get())) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

uint32_t storedBits(const std::string& path) {
  char buf[32];
  ssize_t n = lgetxattr(path.c_str(), kAttributeName, buf, sizeof buf - 1);
  if (n <= 0) return 0;
  buf[n] = '\0';
  return static_cast<uint32_t>(strtoul(buf, nullptr, 10)) & kStoredBits;
}

uint32_t attributesOf(const std::string& path, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return attr::Link;
  uint32_t a = storedBits(path);
  if (S_ISDIR(st.st_mode)) a |= attr::Directory;
  if (!(st.st_mode & S_IWUSR)) a |= attr::ReadOnly;
  return a;
}

// lstat of a path that must exist; raises 53 (file) or 76 (folder) when not.
struct stat existing(const std::string& path, FileTarget target) {
  struct stat st {};
  if (!lstatOf(path, st)) raiseFileError(errno, target);
  return st;
}

void failIf(bool failed, FileTarget target) {
  if (failed) raiseFileError(errno, target);
}

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseFileError(errno, FileTarget::File);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Writes every byte of `parts` in order, as many pieces to a call as the system takes.
void writeAllParts(int fd, std::vector<std::string_view> parts) {
  constexpr size_t kPiecesPerCall = 64;
  size_t first = 0;
  while (first < parts.size()) {
    iovec pieces[kPiecesPerCall];
    int count = 0;
    for (size_t i = first; i < parts.size() && count < static_cast<int>(kPiecesPerCall); ++i)
      if (!parts[i].empty()) pieces[count++] = {const_cast<char*>(parts[i].data()), parts[i].size()};
    if (count == 0) return;
    const ssize_t n = ::writev(fd, pieces, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      raiseFileError(errno, FileTarget::File);
    }
    // What was written comes off the front; a piece written in part keeps its rest.
    auto left = static_cast<size_t>(n);
    while (first < parts.size() && left >= parts[first].size()) left -= parts[first++].size();
    if (left > 0) parts[first].remove_prefix(left);
  }
}

[[noreturn]] void raiseTooLarge(int64_t maxBytes) {
  rt::raise(rt::err::PathFileAccess, {}, "File is larger than " + std::to_string(maxBytes) + " bytes");
}

// The whole rest of the file; more than maxBytes raises 75 (a file that grows
// while it is read is caught too).
// `expected`: the size the file had when opened, so a large file is read into
// one buffer of its size instead of one grown (and copied) as
// it fills.
std::string readAll(int fd, int64_t maxBytes = kNoReadLimit, int64_t expected = 0) {
  std::string data;
  if (expected > 0 && expected <= maxBytes) data.reserve(static_cast<size_t>(expected));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    failIf(n < 0, FileTarget::File);
    if (n == 0) return data;
    data.append(buf, static_cast<size_t>(n));
    if (static_cast<int64_t>(data.size()) > maxBytes) raiseTooLarge(maxBytes);
  }
}


// The checks shared by every operation that creates or replaces the file `p`;
// whether `p` is there, with its lstat in `st`.
bool checkWritable(const std::string& p, struct stat& st) {
  checkFault(Fault::ReadOnlyFolder, parentFolder(p));
  checkFault(Fault::ReadOnlyFolder, p);
  checkFault(Fault::DiskFull, p);
  const bool exists = lstatOf(p, st);
  if (exists && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) rt::raise(rt::err::PathFileAccess);
  return exists;
}

void checkWritable(const std::string& p) {
  struct stat st {};
  checkWritable(p, st);
}

// Opens a file that must be a regular file, never through a link at its last
// component: a FIFO, a device or a socket is refused at once (75) instead of
// blocking or reading without end, and a link planted in place of a file cannot
// make the caller read or write what it points to.
int openRegular(const std::string& p, int flags, mode_t mode = 0, struct stat* opened = nullptr) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
  if (fd < 0) {
    if (errno == ELOOP) rt::raise(rt::err::PathFileAccess);
    raiseFileError(errno, (flags & O_CREAT) ? FileTarget::Folder : FileTarget::File);
  }
  struct stat own {};
  struct stat& st = opened ? *opened : own;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    rt::raise(rt::err::PathFileAccess);
  }
  return fd;
}

// Whether another open holds a lock on the file at the resolved path `p`.
bool lockedByOthers(const std::string& p) {
  Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.fd < 0) return false;
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;
  lk.l_len = 0;
  return ::fcntl(fd.fd, F_OFD_GETLK, &lk) == 0 && lk.l_type != F_UNLCK;
}

// The checks of a target that is about to be replaced: beyond checkWritable, an
// existing target must be a regular file (not a link, FIFO or device) that no
// other open holds with a lock (replacing it would delete it under its holder).
void checkReplaceable(const std::string& p, struct stat& st, bool& exists) {
  exists = checkWritable(p, st);
  if (exists && (!S_ISREG(st.st_mode) || lockedByOthers(p))) rt::raise(rt::err::PathFileAccess);
}

// Writes a new file beside `p` and renames it over `p`, so that a failure part-way
// (a full disk, a read error of the source) leaves `p` as it was. An existing
// target keeps its mode, owner and stored attributes unless `mode` is given.
constexpr const char* kTemporaryMark = ".qortmp-";

void replaceFile(const std::string& p, const std::function<void(int fd)>& fill,
                 std::optional<mode_t> mode = std::nullopt, std::string_view owner = {}) {
  struct stat old {};
  bool exists = false;
  checkReplaceable(p, old, exists);

  std::string temp;
  const int fd = createReplacement(AT_FDCWD, p, owner, temp);
  if (fd < 0) raiseFileError(errno, FileTarget::Folder);
  Fd out(fd);
  try {
    fill(out.fd);
    if (mode) {
      ::fchmod(out.fd, *mode & 07777);
    } else if (exists) {
      if (::fchown(out.fd, old.st_uid, old.st_gid) != 0) { /* another owner stays out of reach */ }
      ::fchmod(out.fd, old.st_mode & 07777);
    }
    if (exists) {
      uint32_t bits = storedBits(p);
      if (bits) {
        std::string text = std::to_string(bits);
        fsetxattr(out.fd, kAttributeName, text.data(), text.size(), 0);
      }
    }
    failIf(::rename(temp.c_str(), p.c_str()) != 0, FileTarget::Folder);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace

int createReplacement(int folderFd, const std::string& target, std::string_view owner, std::string& temp) {
  // One source a thread: making one probes the processor, which on a virtual
  // machine is a trap to its host, dearer than the write it names.
  thread_local std::random_device rd;
  const std::string tail = std::string(kTemporaryMark) + (owner.empty() ? std::string() : std::string(owner) + "-");
  std::string name = fileNameOf(target);
  bool cut = false;
  for (int attempt = 0;; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", rd());
    temp = joinPath(parentFolder(target), "." + name + tail + suffix);
    const int fd = ::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENAMETOOLONG && !cut) {
      // The target's name as far as it fits beside the mark and the suffix, cut
      // before a character, never inside one. The folder's limit is asked only
      // here: asking costs a look at its file system for every file written.
      cut = true;
      const long asked = folderFd == AT_FDCWD ? -1 : ::fpathconf(folderFd, _PC_NAME_MAX);
      const size_t limit = asked > 0 ? static_cast<size_t>(asked) : nameLimit(parentFolder(target));
      const size_t room = limit > 1 + tail.size() + 8 ? limit - 1 - tail.size() - 8 : 0;
      if (name.size() > room) {
        size_t at = room;
        while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) --at;
        name.resize(at);
        --attempt;
        continue;
      }
      errno = ENAMETOOLONG;
    }
    if (fd >= 0 || errno != EEXIST || attempt > 20) return fd;
  }
}

size_t nameLimit(const std::string& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : kMaxNameBytes;
}

namespace {

// The path as stored for a `path` not found as written.
std::string resolveMissing(const std::string& path) {
  struct stat st {};
  // Mostly the name not found as written is the last one (a file about to be
  // written, or one spelled otherwise): when the folder that holds it exists as
  // written, so does every folder above it, and only that name is looked for.
  // A folder spelled with doubled separators goes the long way, which writes
  // them single.
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
    const std::string folder = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (name != "." && name != ".." && folder.find("//") == std::string::npos && lstatOf(folder, st)) {
      const std::optional<std::string> match = findNameNoCase(folder, name);
      return joinPath(folder, match ? *match : name);
    }
  }

  std::string current = isAbsolute(path) ? "/" : "";
  size_t pos = isAbsolute(path) ? 1 : 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    std::string candidate = joinPath(current, part);
    if (!part.empty() && part != "." && part != ".." && !lstatOf(candidate, st)) {
      const std::optional<std::string> match = findNameNoCase(current, part);
      if (!match) return joinPath(current, path.substr(pos));  // nothing further to resolve
      candidate = joinPath(current, *match);
    }
    current = candidate;
    if (next == path.size()) break;
    pos = next + 1;
  }
  return current;
}

// resolvePath, and whether the path was found as written (`found`), with its
// lstat in `st`: most callers look at the file next, and need not look again.
std::string resolveFound(const std::string& path, struct stat& st, bool& found) {
  found = !path.empty() && lstatOf(path, st);
  return found || path.empty() ? path : resolveMissing(path);
}

// stat of the resolved `path` (through a link); false with errno when it fails.
bool statResolved(const std::string& path, struct stat& st) {
  bool found = false;
  const std::string p = resolveFound(path, st, found);
  if (found && !S_ISLNK(st.st_mode)) return true;  // the lstat of anything else is its stat
  return ::stat(p.c_str(), &st) == 0;
}

// The resolved `path` in `p` and its lstat; raises 53 (file) or 76 (folder)
// when it is not there.
struct stat existingResolved(const std::string& path, FileTarget target, std::string& p) {
  struct stat st {};
  bool found = false;
  p = resolveFound(path, st, found);
  return found ? st : existing(p, target);
}

// A regular file opened for reading (openRegular's checks), after the fault a
// test set for it; its resolved path in `p`. A path found as written is opened
// at once, without a look at it first; any failure of that open takes the way
// through resolvePath, so every failure is the one it always was.
int openForReading(const std::string& path, struct stat& st, std::string& p) {
  if (!path.empty()) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.fd >= 0) {
      p = path;
      checkFault(Fault::RefuseRead, p);
      if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) rt::raise(rt::err::PathFileAccess);
      const int opened = fd.fd;
      fd.fd = -1;
      return opened;
    }
  }
  p = resolvePath(path);
  checkFault(Fault::RefuseRead, p);
  return openRegular(p, O_RDONLY, 0, &st);
}

}  // namespace

std::string resolvePath(const std::string& path) {
  struct stat st {};
  bool found = false;
  return resolveFound(path, st, found);
}

bool pathExists(const std::string& path) {
  struct stat st {};
  return statResolved(path, st);
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return statResolved(path, st) && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st {};
  return statResolved(path, st) && S_ISDIR(st.st_mode);
}

bool fileOpensForReading(const std::string& path) {
  std::string p = resolvePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || faultActive(Fault::RefuseRead, p)) return false;
  // Non-blocking, and checked again on the open file: the entry may have been
  // replaced by a FIFO meanwhile, whose open would wait for a writer.
  Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  return fd.fd >= 0 && ::fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode);
}

uint32_t attributes(const std::string& path) {
  std::string p;
  const struct stat st = existingResolved(path, FileTarget::File, p);
  return attributesOf(p, st);
}

void setAttributes(const std::string& path, uint32_t attributes) {
  std::string p = resolvePath(path);
  struct stat st = existing(p, FileTarget::File);
  if (S_ISLNK(st.st_mode)) return;  // a link has no attributes of its own
  checkFault(Fault::ReadOnlyFolder, p);
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & attr::ReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  failIf(::chmod(p.c_str(), mode) != 0, FileTarget::File);
  uint32_t bits = attributes & kStoredBits;
  if (bits == 0) {
    if (lremovexattr(p.c_str(), kAttributeName) != 0 && errno != ENODATA && errno != ENOTSUP)
      raiseFileError(errno, FileTarget::File);
    return;
  }
  std::string text = std::to_string(bits);
  failIf(lsetxattr(p.c_str(), kAttributeName, text.data(), text.size(), 0) != 0, FileTarget::File);
}

int64_t fileSize(const std::string& path) {
  struct stat st {};
  failIf(!statResolved(path, st), FileTarget::File);
  return static_cast<int64_t>(st.st_size);
}

WallTime lastWriteTime(const std::string& path) {
  struct stat st {};
  failIf(!statResolved(path, st), FileTarget::File);
  return wallTimeOf(st.st_mtim);
}

void setLastWriteTime(const std::string& path, WallTime time) {
  std::string p = resolvePath(path);
  auto ns = chr::duration_cast<chr::nanoseconds>(time.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(ns / 1000000000);
  times[1].tv_nsec = static_cast<long>(ns % 1000000000);
  if (times[1].tv_nsec < 0) {
    times[1].tv_nsec += 1000000000;
    times[1].tv_sec -= 1;
  }
  failIf(::utimensat(AT_FDCWD, p.c_str(), times, 0) != 0, FileTarget::File);
}

std::vector<DirEntry> listFolder(const std::string& folder, const std::string& pattern) {
  std::string p = resolvePath(folder);
  struct stat st {};
  if (::stat(p.empty() ? "." : p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) rt::raise(rt::err::PathNotFound);
  std::vector<DirEntry> entries;
  for (std::string& name : namesIn(p)) {
    if (!matchesWildcard(pattern, name)) continue;
    std::string full = joinPath(p, name);
    if (!lstatOf(full, st)) continue;  // gone meanwhile
    DirEntry e;
    e.attributes = attributesOf(full, st);
    e.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    e.lastWrite = wallTimeOf(st.st_mtim);
    e.name = std::move(name);
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    int c = rt::strComp(a.name, b.name, rt::CompareMode::Text);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return entries;
}

bool isLockedByOthers(const std::string& path) { return lockedByOthers(resolvePath(path)); }

void deleteFile(const std::string& path) {
  std::string p;
  const struct stat st = existingResolved(path, FileTarget::File, p);
  if (S_ISDIR(st.st_mode)) rt::raise(rt::err::PathFileAccess);
  checkFault(Fault::RefuseDelete, p);
  checkFault(Fault::ReadOnlyFolder, parentFolder(p));
  if (!S_ISLNK(st.st_mode) && (!(st.st_mode & S_IWUSR) || lockedByOthers(p))) rt::raise(rt::err::PathFileAccess);
  failIf(::unlink(p.c_str()) != 0, FileTarget::File);
}

void copyFile(const std::string& from, const std::string& to) {
  std::string src = resolvePath(from);
  std::string dst = resolvePath(to);
  struct stat st {};
  failIf(::lstat(src.c_str(), &st) != 0, FileTarget::File);
  if (S_ISDIR(st.st_mode)) rt::raise(rt::err::PathFileAccess);
  struct stat target {};
  // A copy onto itself would lose the source.
  if (::lstat(dst.c_str(), &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino)
    rt::raise(rt::err::PermissionDenied);

  Fd in(openRegular(src, O_RDONLY));
  failIf(::fstat(in.fd, &st) != 0, FileTarget::File);
  uint32_t bits = storedBits(src);
  replaceFile(dst, [&](int out) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(in.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      failIf(n < 0, FileTarget::File);
      if (n == 0) break;
      writeAll(out, buf, static_cast<size_t>(n));
    }
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    if (bits) {
      std::string text = std::to_string(bits);
      fsetxattr(out, kAttributeName, text.data(), text.size(), 0);
    }
  }, st.st_mode);
}

void moveFile(const std::string& from, const std::string& to) {
  std::string src = resolvePath(from);
  std::string dst = resolvePath(to);
  struct stat st = existing(src, FileTarget::File);
  struct stat other {};
  if (dst == src && fileNameOf(to) != fileNameOf(src)) {
    dst = joinPath(parentFolder(src), fileNameOf(to));  // only the letter case changes
  } else if (lstatOf(dst, other)) {
    rt::raise(rt::err::FileExists);
  }
  checkFault(Fault::RefuseDelete, src);
  checkFault(Fault::ReadOnlyFolder, parentFolder(src));
  checkFault(Fault::ReadOnlyFolder, parentFolder(dst));
  if (S_ISREG(st.st_mode) && lockedByOthers(src)) rt::raise(rt::err::PathFileAccess);
  if (::rename(src.c_str(), dst.c_str()) == 0) return;
  if (errno != EXDEV || !S_ISREG(st.st_mode)) raiseFileError(errno, FileTarget::Folder);
  // Another file system: copy, then delete the source.
  copyFile(src, dst);
  if (!(st.st_mode & S_IWUSR)) ::chmod(src.c_str(), st.st_mode | S_IWUSR);
  failIf(::unlink(src.c_str()) != 0, FileTarget::File);
}

void createFolder(const std::string& path, bool privateMode) {
  std::string p = resolvePath(path);
  struct stat st {};
  if (lstatOf(p, st)) rt::raise(rt::err::PathFileAccess);
  checkFault(Fault::ReadOnlyFolder, parentFolder(p));
  checkFault(Fault::DiskFull, p);
  failIf(::mkdir(p.c_str(), privateMode ? 0700 : 0777) != 0, FileTarget::Folder);
  if (privateMode) ::chmod(p.c_str(), 0700);  // whatever the umask left
}

void createFolders(const std::string& path, bool privateMode) {
  std::string p = lexicallyNormal(resolvePath(path));
  if (folderExists(p)) return;
  std::string parent = parentFolder(p);
  if (!parent.empty() && parent != p) createFolders(parent, privateMode);
  try {
    createFolder(p, privateMode);
  } catch (const rt::Error&) {
    // Another process or thread may have made it between the test and the creation
    // (parallel test processes share their root): a folder that is there now is fine.
    if (!folderExists(p)) throw;
  }
}

void removeFolder(const std::string& path) {
  std::string p = resolvePath(path);
  struct stat st = existing(p, FileTarget::Folder);
  if (!S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) rt::raise(rt::err::PathFileAccess);
  checkFault(Fault::RefuseDelete, p);
  checkFault(Fault::ReadOnlyFolder, parentFolder(p));
  failIf(::rmdir(p.c_str()) != 0, FileTarget::Folder);
}

std::string readFile(const std::string& path, int64_t maxBytes) {
  struct stat st {};
  std::string p;
  Fd fd(openForReading(path, st, p));
  if (st.st_size > maxBytes) raiseTooLarge(maxBytes);
  return readAll(fd.fd, maxBytes, st.st_size);
}

FileReader::FileReader(const std::string& path) {
  struct stat st {};
  std::string p;
  fd_ = openForReading(path, st, p);
  size_ = st.st_size;
}

FileReader::~FileReader() { ::close(fd_); }

size_t FileReader::readAt(int64_t offset, char* out, size_t length) const {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    failIf(n < 0, FileTarget::File);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void writeFile(const std::string& path, const std::string& data) {
  replaceFile(resolvePath(path), [&](int fd) { writeAll(fd, data.data(), data.size()); });
}

FileIdentity fileIdentity(const std::string& path) {
  std::string p;
  const struct stat st = existingResolved(path, FileTarget::File, p);
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

void writeFileAs(const std::string& path, const std::string& data, std::string_view owner) {
  if (!isPlainName(owner)) rt::raise(rt::err::InvalidCall);
  replaceFile(resolvePath(path), [&](int fd) { writeAll(fd, data.data(), data.size()); }, std::nullopt, owner);
}

void writeFileParts(const std::string& path, const std::vector<std::string_view>& parts, std::string_view owner) {
  if (!owner.empty() && !isPlainName(owner)) rt::raise(rt::err::InvalidCall);
  replaceFile(resolvePath(path), [&](int fd) { writeAllParts(fd, parts); }, std::nullopt, owner);
}

int removeTemporaryFiles(const std::string& folder, std::string_view owner) {
  if (!isPlainName(owner)) rt::raise(rt::err::InvalidCall);
  // ".<name>.qortmp-<owner>-<8 hex digits>": the owner is what lies between the
  // mark and the last "-", so "S1" never takes the files of "S1-B".
  const std::string mark = std::string(kTemporaryMark) + std::string(owner) + "-";
  const std::string p = resolvePath(folder);
  struct stat st {};
  if (::stat(p.empty() ? "." : p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) rt::raise(rt::err::PathNotFound);
  int removed = 0;
  // By the names alone: a folder of many files (an output folder of years) costs
  // no look at each file; only a name of this owner's new files is looked at.
  for (const std::string& name : namesIn(p)) {
    const size_t at = name.rfind(mark);
    if (at == std::string::npos || at == 0) continue;
    const std::string suffix = name.substr(at + mark.size());
    if (suffix.size() != 8 || suffix.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    const std::string full = joinPath(p, name);
    if (!lstatOf(full, st) || !S_ISREG(st.st_mode)) continue;
    try {
      deleteFile(full);
      ++removed;
    } catch (const rt::Error&) {
      // Held by a reader or read-only: left for the next time.
    }
  }
  return removed;
}

void appendFile(const std::string& path, const std::string& data, bool privateMode) {
  std::string p = resolvePath(path);
  checkWritable(p);
  Fd fd(openRegular(p, O_WRONLY | O_CREAT | O_APPEND, privateMode ? 0600 : 0666));
  // A private file made readable by others before is closed to them again.
  if (privateMode) ::fchmod(fd.fd, 0600);
  writeAll(fd.fd, data.data(), data.size());
}

// What a flush or a close reported, or the failure a test set for the path in
// its place: the fault stands for the system's answer, so the check of that
// answer is what a test exercises.
static int reported(int result, Fault fault, int error, const std::string& path) {
  if (result == 0 && faultActive(fault, path)) {
    errno = error;
    return -1;
  }
  return result;
}

void writeFileThrough(const std::string& path, const std::string& data) {
  std::string p = resolvePath(path);
  checkWritable(p);
  const int fd = openRegular(p, O_WRONLY | O_CREAT | O_TRUNC | O_SYNC, 0666);
  try {
    writeAll(fd, data.data(), data.size());
    failIf(reported(::fsync(fd), Fault::DelayedWriteFails, ENOSPC, p) != 0, FileTarget::File);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // A failed close is a failed write: the data may never have reached the disk.
  failIf(reported(::close(fd), Fault::CloseFails, EIO, p) != 0, FileTarget::File);
}

void extendFile(const std::string& path, int64_t expectedSize, std::string_view data) {
  std::string p = resolvePath(path);
  checkWritable(p);
  Fd fd(openRegular(p, O_WRONLY | O_APPEND));
  struct stat st {};
  failIf(::fstat(fd.fd, &st) != 0, FileTarget::File);
  if (st.st_size != expectedSize) rt::raise(rt::err::PathFileAccess);
  try {
    writeAll(fd.fd, data.data(), data.size());
  } catch (...) {
    if (::ftruncate(fd.fd, expectedSize) != 0) { /* the error already raised says what failed */ }
    throw;
  }
}

std::string readFileShared(const std::string& path) {
  Fd fd(::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd < 0) return {};
  ::flock(fd.fd, LOCK_SH);
  return readAll(fd.fd);
}

void rewriteFileLocked(const std::string& path,
                       const std::function<std::optional<std::string>(const std::string&)>& edit) {
  std::string p = resolvePath(path);
  checkWritable(p);
  Fd fd(openRegular(p, O_RDWR | O_CREAT, 0666));
  ::flock(fd.fd, LOCK_EX);
  std::optional<std::string> content = edit(readAll(fd.fd));
  if (!content) return;
  failIf(::ftruncate(fd.fd, 0) != 0, FileTarget::File);
  failIf(::lseek(fd.fd, 0, SEEK_SET) != 0, FileTarget::File);
  writeAll(fd.fd, content->data(), content->size());
}

int64_t freeSpace(const std::string& path) {
  std::string p = resolvePath(path);
  if (faultActive(Fault::DiskFull, p)) return 0;
  // The nearest folder that exists stands for a path not yet created.
  while (!p.empty() && !pathExists(p) && parentFolder(p) != p) p = parentFolder(p);
  struct statvfs vfs {};
  if (::statvfs(p.empty() ? "." : p.c_str(), &vfs) != 0) return 0;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

std::string currentFolder() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) raiseFileError(errno, FileTarget::Folder);
  return buf;
}

void setCurrentFolder(const std::string& path) {
  failIf(::chdir(resolvePath(path).c_str()) != 0, FileTarget::Folder);
}

LockedFile::LockedFile(const std::string& path) : path_(resolvePath(path)) {
  // A holder removes its lock file after releasing it: a lock taken on a file
  // that is no longer the one at the path holds nothing, so the open is retried
  // on the file that is there now.
  constexpr int kAttempts = 8;
  for (int attempt = 1;; ++attempt) {
    if (!pathExists(path_)) checkWritable(path_);
    fd_ = openRegular(path_, O_RDWR | O_CREAT, 0666);
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &lk) != 0) {
      ::close(fd_);
      fd_ = -1;
      rt::raise(rt::err::PermissionDenied);  // another writer holds it
    }
    struct stat held {}, named {};
    if (::fstat(fd_, &held) == 0 && lstatOf(path_, named) && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      return;
    }
    ::close(fd_);
    fd_ = -1;
    if (attempt == kAttempts) rt::raise(rt::err::PermissionDenied);
  }
}

LockedFile::~LockedFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LockedFile::remove() {
  struct stat held {}, named {};
  if (fd_ >= 0 && ::fstat(fd_, &held) == 0 && lstatOf(path_, named) && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino) {
    ::unlink(path_.c_str());
  }
}

void LockedFile::write(const std::string& data) { writeAll(fd_, data.data(), data.size()); }

}  // namespace sys
