#include "Platform/System/CaseIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Runtime/Text.h"

namespace sys {
namespace {

// Indexes kept at once; the least recently used goes first beyond that.
constexpr size_t kMaxFolders = 64;

constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

std::atomic<uint64_t> listings{0};

// Set in a child that fork() made, until its indexes are started over.
std::atomic<bool> forkedChild{false};

// File systems whose folders may change on other machines, which a watch here
// never hears of: their folders are listed for each lookup.
bool changesMayComeFromElsewhere(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return true;
  switch (static_cast<uint64_t>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (may be any remote store)
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x7461636F:  // OCFS2
    case 0x01161970:  // GFS2
    case 0x0BD00BD0:  // Lustre
      return true;
    default:
      return false;
  }
}

// Calls f with each name of the open folder `fd` (which it takes over).
template <typename F>
void forEachName(int fd, F&& f) {
  detail::countFolderListing();
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") f(std::string(name));
  }
  ::closedir(dir);
}

struct FolderIndex {
  int wd = -1;
  uint64_t lastUse = 0;
  // Names by their case-folded form; each list in byte order.
  std::unordered_map<std::string, std::vector<std::string>> names;

  void add(std::string name) {
    std::vector<std::string>& same = names[rt::lcase(name)];
    auto at = std::lower_bound(same.begin(), same.end(), name);
    if (at == same.end() || *at != name) same.insert(at, std::move(name));
  }
  void remove(const std::string& name) {
    auto it = names.find(rt::lcase(name));
    if (it == names.end()) return;
    std::erase(it->second, name);
    if (it->second.empty()) names.erase(it);
  }
  std::optional<std::string> find(const std::string& name) const {
    auto it = names.find(rt::lcase(name));
    if (it == names.end()) return std::nullopt;
    return it->second.front();
  }
};

class CaseIndexes {
 public:
  CaseIndexes() {
    ::pthread_atfork(nullptr, nullptr, [] { forkedChild.store(true, std::memory_order_relaxed); });
  }

  std::optional<std::string> find(const std::string& folder, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    ownByThisProcess();
    takeChanges();

    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (FolderIndex* index = indexOf(st)) {
      ::close(fd);
      index->lastUse = ++uses_;
      return index->find(name);
    }
    if (FolderIndex* index = build(fd, st)) return index->find(name);

    // Listed for this lookup alone.
    std::optional<std::string> found;
    const std::string folded = rt::lcase(name);
    forEachName(fd, [&](std::string entry) {
      if ((!found || entry < *found) && rt::lcase(entry) == folded) found = std::move(entry);
    });
    return found;
  }

 private:
  // A forked child shares the parent's watch with it: whoever reads a change
  // takes it from the other, so a child starts over with a watch of its own.
  // fork() says so to the child, which spares every lookup asking the kernel
  // for the process's id.
  void ownByThisProcess() {
    if (owner_ != 0 && !forkedChild.exchange(false, std::memory_order_relaxed)) return;
    const pid_t pid = ::getpid();
    if (pid == owner_) return;
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    owner_ = pid;
    indexes_.clear();
    byWatch_.clear();
  }

  FolderIndex* indexOf(const struct stat& st) {
    auto it = indexes_.find({st.st_dev, st.st_ino});
    return it == indexes_.end() ? nullptr : &it->second;
  }

  void drop(int wd) {
    auto it = byWatch_.find(wd);
    if (it == byWatch_.end()) return;
    indexes_.erase(it->second);
    byWatch_.erase(it);
  }

  void dropAll() {
    for (const auto& [wd, key] : byWatch_) ::inotify_rm_watch(inotify_, wd);
    indexes_.clear();
    byWatch_.clear();
  }

  // Brings every index up to date with the changes the watch has queued. The
  // kernel queues a change before the call that made it returns, so after this
  // each index holds what its folder holds now.
  void takeChanges() {
    if (inotify_ < 0) return;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t pos = 0; pos < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + pos);
        pos += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->mask & IN_Q_OVERFLOW) {  // changes were lost: start over
          dropAll();
          continue;
        }
        if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
          drop(e->wd);
          continue;
        }
        auto it = byWatch_.find(e->wd);
        if (it == byWatch_.end() || e->len == 0) continue;
        FolderIndex& index = indexes_.at(it->second);
        const std::string name = e->name;
        if (e->mask & (IN_CREATE | IN_MOVED_TO)) index.add(name);
        if (e->mask & (IN_DELETE | IN_MOVED_FROM)) index.remove(name);
      }
    }
  }

  // An index of the open folder `fd`, watched before it is listed so that no
  // change falls between the two; null (fd left open) where the folder is not
  // to be indexed.
  FolderIndex* build(int fd, const struct stat& st) {
    if (inotify_ < 0 || changesMayComeFromElsewhere(fd)) return nullptr;
    // The watch is set through the open folder, so it is the folder listed even
    // when its path is replaced meanwhile.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int wd = ::inotify_add_watch(inotify_, self.c_str(), kWatchMask);
    if (wd < 0) return nullptr;
    drop(wd);  // a watch of a folder whose index was given up, set again
    if (indexes_.size() >= kMaxFolders) evictLeastUsed();

    const Key key{st.st_dev, st.st_ino};
    FolderIndex& index = indexes_[key];
    index.wd = wd;
    index.lastUse = ++uses_;
    byWatch_[wd] = key;
    forEachName(fd, [&](std::string name) { index.add(std::move(name)); });
    return &index;
  }

  void evictLeastUsed() {
    auto oldest = std::min_element(indexes_.begin(), indexes_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    if (oldest == indexes_.end()) return;
    const int wd = oldest->second.wd;
    ::inotify_rm_watch(inotify_, wd);
    drop(wd);
  }

  using Key = std::pair<dev_t, ino_t>;
  std::mutex mutex_;
  pid_t owner_ = 0;
  int inotify_ = -1;
  uint64_t uses_ = 0;
  std::map<Key, FolderIndex> indexes_;
  std::unordered_map<int, Key> byWatch_;
};

CaseIndexes& indexes() {
  static CaseIndexes* all = new CaseIndexes();  // never destroyed: used until the process ends
  return *all;
}

}  // namespace

std::optional<std::string> findNameNoCase(const std::string& folder, const std::string& name) {
  return indexes().find(folder, name);
}

uint64_t folderListings() { return listings.load(std::memory_order_relaxed); }

void detail::countFolderListing() { listings.fetch_add(1, std::memory_order_relaxed); }

}  // namespace sys
