// Files and folders as the components expect them of the original platform.
//
// - Letter case: a path whose exact name does not exist resolves to the entry
//   whose name differs only in letter case (the hub and the capture folders are
//   shared with machines that ignore case). Wildcard listings ignore case too.
// - Attributes: read-only is the owner's write permission (cleared when set);
//   hidden, system and archive, which Linux lacks, are kept in the extended
//   attribute "user.qor.attributes" of the entry. The layer enforces read-only
//   itself (deleting or overwriting such a file fails with 75), since the
//   programs may run as root, whom permissions do not stop.
// - A file that a writer holds open with a lock (LockedFile, the lock files of
//   the hub, a table with locked records) cannot be deleted: 75.
// - Symbolic links are never followed by the listing, the deletes or the folder
//   removal: a link is reported with the Link attribute (never Directory) and is
//   deleted as itself.
// - Every failure raises rt::Error with the runtime's number (FileError.h); the
//   faults of Faults.h are honoured by every operation.
#pragma once

#include <cstdint>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/System/Clock.h"

namespace sys {

// File attributes with the original's bit values.
namespace attr {
inline constexpr uint32_t Normal = 0;
inline constexpr uint32_t ReadOnly = 1;
inline constexpr uint32_t Hidden = 2;
inline constexpr uint32_t System = 4;
inline constexpr uint32_t Directory = 16;
inline constexpr uint32_t Archive = 32;
inline constexpr uint32_t Link = 1024;  // a symbolic link (never followed)
}  // namespace attr

struct DirEntry {
  std::string name;  // the name as stored on disk
  uint32_t attributes = 0;
  int64_t size = 0;
  WallTime lastWrite;
  bool isFolder() const { return attributes & attr::Directory; }
};

// The path with every component that does not exist exactly replaced by the
// existing entry whose name differs only in letter case; components that match
// nothing are kept as given. Relative paths resolve against the current folder.
std::string resolvePath(const std::string& path);

// Existence tests never raise. A link counts as what it points to here.
bool pathExists(const std::string& path);
bool fileExists(const std::string& path);    // a file (not a folder)
bool folderExists(const std::string& path);  // a folder
// True when `path` is a regular file that opens for reading now (it is opened
// and closed again). The open never blocks: a FIFO, a device or a folder is no
// such file. Never raises.
bool fileOpensForReading(const std::string& path);

// Attributes of an entry (the link itself for a link). Missing: 53.
uint32_t attributes(const std::string& path);
// Sets ReadOnly, Hidden, System and Archive; the other bits are ignored.
void setAttributes(const std::string& path, uint32_t attributes);

int64_t fileSize(const std::string& path);  // 53 when missing
// Which file a path names now (the link itself for a link): equal only for the
// same file, so that a caller can delete a file only while it is the one it wrote.
// Missing: 53.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity fileIdentity(const std::string& path);
WallTime lastWriteTime(const std::string& path);
void setLastWriteTime(const std::string& path, WallTime time);

// The entries of `folder` whose names match `pattern` (wildcards, case ignored),
// without "." and "..", sorted by name without regard to case. Missing folder: 76.
std::vector<DirEntry> listFolder(const std::string& folder, const std::string& pattern = "*");

// Deletes a file. Missing: 53; a folder, a read-only file or a file held with a
// lock: 75. A link is deleted itself.
void deleteFile(const std::string& path);
// Copies a file over `to` (replaced when it exists, unless read-only: 75; onto
// itself: 70). The copy gets the source's last-write time and attributes. The
// source must be a regular file, not a link (75); the target is written beside
// and renamed over, as writeFile does.
void copyFile(const std::string& from, const std::string& to);
// Moves (renames) a file or folder, across file systems too. `to` existing: 58,
// unless it is the same entry spelt in another letter case (the case changes).
void moveFile(const std::string& from, const std::string& to);

// Creates one folder (private to the user when `privateMode`). Exists: 75;
// parent missing: 76.
void createFolder(const std::string& path, bool privateMode = false);
// Creates the folder and every missing folder above it; an existing folder is fine.
void createFolders(const std::string& path, bool privateMode = false);
// Removes an empty folder. Missing: 76; not empty, a link or a file: 75.
void removeFolder(const std::string& path);

// Whole-file reads and writes (bytes, unchanged). Only regular files are read or
// written, never through a link at the last component: a link, FIFO, device or
// socket raises 75 at once. A read of more than maxBytes raises 75 (files from
// outside are read with a bound). Writing (and copying onto) an existing file
// writes beside it and renames over it, so a failure leaves the old file whole;
// the file keeps its mode, owner and attributes. A target held by another open's
// lock is refused (75), as is a read-only one.
inline constexpr int64_t kNoReadLimit = INT64_MAX;
std::string readFile(const std::string& path, int64_t maxBytes = kNoReadLimit);
void writeFile(const std::string& path, const std::string& data);
// writeFile whose new file beside the target carries `owner` (one plain name) in
// its name, so that an owner stopped midway (a killed program) finds what it left
// with removeTemporaryFiles. Raises 5 for an owner that is not a plain name.
void writeFileAs(const std::string& path, const std::string& data, std::string_view owner);
// writeFile (writeFileAs when `owner` is not empty) of the bytes of `parts` one
// after the other, gathered by the system as they are written: a document made of
// pieces held elsewhere (a PDF's images) is not first copied into one buffer.
void writeFileParts(const std::string& path, const std::vector<std::string_view>& parts,
                    std::string_view owner = {});
// Deletes the new files that writes of `owner` left beside their targets in
// `folder` (regular files only; one held or read-only stays); returns how many.
int removeTemporaryFiles(const std::string& folder, std::string_view owner);
// The new file of such a write, created empty and open for writing: beside `target`
// in the folder `target` is relative to (`folderFd`, or AT_FDCWD for a path), named
// so that removeTemporaryFiles finds it, never through a link, and never longer
// than a name may be (the part taken from the target's name is cut to fit).
// Returns the descriptor and puts the new file's name (relative as `target` is)
// in `temp`; -1 with errno set when the file cannot be created.
int createReplacement(int folderFd, const std::string& target, std::string_view owner, std::string& temp);
// The most bytes one name in a folder may hold on the usual file systems, and in
// `folder` as its file system says (kMaxNameBytes when it cannot be asked).
inline constexpr size_t kMaxNameBytes = 255;
size_t nameLimit(const std::string& folder);
// writeFile that writes through to the disk and checks the flush and the close,
// so that an error reported only when the data is written back (a full share, a
// quota) fails the call too.
void writeFileThrough(const std::string& path, const std::string& data);
// Appends to the file, creating it when missing; a private one (a trace that may
// hold what a user typed) is the user's only (0600), made so again when it was not.
void appendFile(const std::string& path, const std::string& data, bool privateMode = false);
// Appends `data` to an existing file of which the caller is the only writer and
// which must still be `expectedSize` bytes long (else 75): a write that fails
// cuts the file back to that size, so it stays as it was. Keeps the file itself
// (its mode, owner and attributes) and writes only the new bytes.
void extendFile(const std::string& path, int64_t expectedSize, std::string_view data);

// A regular file held open for reads at chosen places, for a format read in
// pieces (a PDF's table at its end, then the objects it points at) instead of
// whole. It opens as readFile does: regular files only, never through a link.
class FileReader {
 public:
  explicit FileReader(const std::string& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The size the file had when it was opened.
  int64_t size() const { return size_; }
  // Up to `length` bytes from `offset` into `out`: fewer only where the file ends.
  size_t readAt(int64_t offset, char* out, size_t length) const;

 private:
  int fd_ = -1;
  int64_t size_ = 0;
};

// Small files that processes share (settings, registry roots): a whole read
// under a shared lock (empty text when the file is missing), and a rewrite under
// an exclusive lock: `edit` gets the old content (the file is created when
// missing) and returns the new one, or none to leave the file as it is.
std::string readFileShared(const std::string& path);
void rewriteFileLocked(const std::string& path,
                       const std::function<std::optional<std::string>(const std::string&)>& edit);

// Free bytes for the user on the volume that holds `path` (0 when unknown).
int64_t freeSpace(const std::string& path);

// The process's current folder (the original's current directory).
std::string currentFolder();
void setCurrentFolder(const std::string& path);  // missing: 76

// True when another open of the file holds a lock on any part of it.
bool isLockedByOthers(const std::string& path);

// A file held open with a lock on all of it, so that nobody deletes it while
// this object lives (the lock files of the hub). Created when missing.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  void write(const std::string& data);
  const std::string& path() const { return path_; }
  // Removes the file while the lock is still held, if the path still names it, so
  // that no other writer can lock this file between its release and its removal
  // (and then hold a lock on a file gone from the path while a third locks a new
  // one). Releasing happens when the object ends.
  void remove();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace sys
