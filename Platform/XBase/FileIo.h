// The engine's file handle: positioned reads and writes on one open file
// description, with file-system failures raised as the system layer raises them
// (53 file not found, 61 disk full, 75 refused access, ...) and its
// injected faults honoured on every write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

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
  // Reads up to n bytes at offset; fewer at the end of the file.
  std::string readAt(uint64_t offset, size_t n) const;
  // The same into `out` (room for n bytes); returns the number of bytes read.
  size_t readInto(uint64_t offset, char* out, size_t n) const;
  void writeAt(uint64_t offset, std::string_view bytes);
  void truncate(uint64_t length);
  void close();

 private:
  int fd_ = -1;
  bool writable_ = false;
  std::string path_;
};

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
