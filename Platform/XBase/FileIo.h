// The engine's file handle: positioned reads and writes on one open file
// description, with file-system failures raised as the system layer raises them
// (53 file not found, 61 disk full, 75 refused access, ...) and its
// injected faults honoured on every write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xb {

// What the system says of an open file that moves whenever a writer changes it:
// its identity, its length and its modification and change times.
struct FileStamp {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

class File {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens an existing file shared, for reading and writing when the file allows it,
  // else for reading only. Raises 53 when it does not exist, 75 when it cannot be read.
  static File openShared(const std::string& path);
  // Creates a new file (replacing an old regular one) for reading and writing,
  // never through a link: a link, FIFO or device of that name raises 75.
  static File create(const std::string& path);

  bool isOpen() const { return fd_ >= 0; }
  bool writable() const { return writable_; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  uint64_t size() const;
  FileStamp stamp() const;
  // Reads up to n bytes at offset; fewer at the end of the file.
  std::string readAt(uint64_t offset, size_t n) const;
  // The same into `out` (room for n bytes); returns the number of bytes read.
  size_t readInto(uint64_t offset, char* out, size_t n) const;
  void writeAt(uint64_t offset, std::string_view bytes);
  void truncate(uint64_t length);
  // Puts back bytes the file held a moment ago, and its length: no new space is
  // needed, so injected faults do not stop it (a write being undone after one).
  void putBack(uint64_t offset, std::string_view bytes);
  void cutBack(uint64_t length);
  void close();

 private:
  int fd_ = -1;
  bool writable_ = false;
  std::string path_;
};

// The writes of one change to several files, each kept with the bytes it wrote
// over, so that a change that fails part way can put every file back as it was.
class WriteJournal {
 public:
  // `old`, when the caller has it, holds the file's bytes at offset as they were
  // before the journal's first write (the same length as `bytes`), so that they
  // need not be read again.
  void write(File& f, uint64_t offset, std::string_view bytes, std::optional<std::string_view> old = std::nullopt);
  void truncate(File& f, uint64_t length);
  // Puts back what the writes covered, last first, and each file's length; best
  // effort (true when every file is back as it was).
  bool rollback() noexcept;

 private:
  struct Entry {
    File* file;
    uint64_t offset;
    std::string old;
  };
  // The file's length before the journal's first write to it.
  uint64_t remember(File& f);
  std::vector<Entry> entries_;
  std::vector<std::pair<File*, uint64_t>> sizes_;  // each file's length before its first write
};

// For tests: the write after `writes` more writes (of any engine file of this
// process) fails as a full disk does (61), once; -1 clears it. With `die`, the
// process ends there instead (_exit 0), as a process killed between two writes.
void failWriteAfter(int writes, bool die = false);

// The path of an existing file whose name differs from `path` only in letter case
// (tables are shared with systems whose file names ignore case), as the system
// layer resolves it; `path` itself when it exists or no such file is found.
std::string resolveCase(const std::string& path);

// `path` with its extension replaced by `ext` (".CDX"), resolved as resolveCase does;
// the extension keeps the letter case of the table's own extension when no file exists.
std::string companionPath(const std::string& path, const std::string& ext);
// The alias a table opens under: its file's base name without the extension, upper case.
std::string tableAlias(const std::string& path);

bool fileExists(const std::string& path);

// Raises the runtime error for errno `e` on `path`.
[[noreturn]] void raiseFileError(int e, const std::string& path);

}  // namespace xb
