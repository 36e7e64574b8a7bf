// Each file SQLite opens is wrapped: the wrapper holds the real file right after
// itself and hands every call on, except that a write fails as on a full disk
// while the DiskFull fault covers the file's path.
#include "Platform/OrvaneCapture/FaultVfs.h"

#include <sqlite3.h>

#include <mutex>

#include "Platform/System/Faults.h"

namespace orvane {
namespace {

// SQLite sees only a sqlite3_file pointer, so base must stay the first member for the casts
// between the two types to hold. The real file lies behind this struct in the same block, which
// SQLite allocates and frees.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // valid until the file is closed; null for SQLite's nameless temporary files
};

// A null name asks for the default VFS. The wrapper is registered as a non-default one, so this
// does not find the wrapper itself.
sqlite3_vfs* realVfs() { return static_cast<sqlite3_vfs*>(sqlite3_vfs_find(nullptr)); }
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// The fault is asked for at each write, so it can begin or end while a file is open. A nameless
// file has no path to match and never reports a full disk.
bool diskFull(sqlite3_file* f) {
  const char* name = reinterpret_cast<FaultFile*>(f)->name;
  return name && sys::faultActive(sys::Fault::DiskFull, name);
}

int fileClose(sqlite3_file* f) {
  // The real file is closed first and its result is passed on. Clearing the methods marks the
  // wrapper as closed; its memory is SQLite's and is not freed here.
  const int rc = real(f)->pMethods->xClose(real(f));
  f->pMethods = nullptr;
  return rc;
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // Returns before the real file is touched, so nothing is partly written. Reads, truncation,
  // syncs and locks still go through during the fault.
  if (diskFull(f)) return SQLITE_FULL;
  return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int fileSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int fileLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int fileUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int fileCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// The shared memory members are listed only in the tables for versions 2 and 3, so they are
// reached only when the real file has them too.
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
// Fetch and unfetch serve memory-mapped access and need version 3 of the real file's methods.
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

// The wrapper offers the members of the real file's method version, no more.
const sqlite3_io_methods* methodsOf(int version) {
  static const sqlite3_io_methods all[] = {
      {1, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
       fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, nullptr, nullptr, nullptr,
       nullptr, nullptr, nullptr},
      {2, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
       fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap, fileShmLock,
       fileShmBarrier, fileShmUnmap, nullptr, nullptr},
      {3, fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
       fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics, fileShmMap, fileShmLock,
       fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch},
  };
  // Versions outside 1 to 3 are clamped: 0 takes the first table, 2 the second, and 4 the third,
  // whose members a newer version still has.
  return &all[version < 1 ? 0 : version > 3 ? 2 : version - 1];
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  // One FaultFile past the start is where the real file begins; the szOsFile set at registration
  // reserves that room.
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  // Cleared before the open, so that a real VFS failing early leaves null here and not leftover
  // memory for the test below.
  f->real->pMethods = nullptr;
  f->name = name;
  const int rc = realVfs()->xOpen(realVfs(), name, f->real, flags, outFlags);
  // SQLite closes a file whose methods are set even when the open failed.
  f->base.pMethods = f->real->pMethods ? methodsOf(f->real->pMethods->iVersion) : nullptr;
  return rc;
}
// The real VFS gets its own pointer and not the wrapper's, as its functions may rely on their own
// structure.
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return realVfs()->xDelete(realVfs(), name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return realVfs()->xAccess(realVfs(), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return realVfs()->xFullPathname(realVfs(), name, size, out);
}

}  // namespace

const char* faultAwareVfs() {
  // SQLite keeps the pointer to a registered VFS, so the structure must outlive this call. The
  // once flag lets several threads ask for the name while it is filled and registered once.
  static sqlite3_vfs vfs;
  static std::once_flag registered;
  std::call_once(registered, [] {
    // The copy supplies the members not replaced below, such as those for time and randomness.
    vfs = *realVfs();
    vfs.zName = "qor-capture-faults";
    // This is SQLite's own list link and came along with the copy; registration sets it anew.
    vfs.pNext = nullptr;
    // SQLite allocates this many bytes for each file: the wrapper plus the real file. With 24 and
    // 120 bytes that would be 144.
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + realVfs()->szOsFile;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    // The 0 keeps the default VFS as it is, so only connections opened with the returned name pass
    // through the wrapper.
    sqlite3_vfs_register(&vfs, 0);
  });
  return vfs.zName;
}

}  // namespace orvane
