/*
 * Works out the user's private folders from the environment on each call and creates them on
 * demand. The getters hand out a path only after ensurePrivateFolder has accepted it, so a folder
 * deleted or opened to others in between is put right by the next call. In a test run testRoot
 * redirects them all into one folder per process, which an exit handler registered by privateRoot
 * deletes.
 */
#include "Platform/System/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileError.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"

namespace sys {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string homeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  rt::raise(rt::err::PathNotFound);
}

// The per-process folder of a test run, or empty outside tests.
std::string testRoot() {
  const char* root = std::getenv("QOR_TEST_ROOT");
  if (!root || !*root) return {};
  std::string program = fileNameOf(runningProgramPath());
  return joinPath(root, program + "-" + std::to_string(getpid()));
}

}  // namespace

void ensurePrivateFolder(const std::string& path) {
  // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test below instead of
  // passing as its target.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    createFolders(path, true);
    return;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) rt::raise(rt::err::PathFileAccess);
  // Only group and other bits trigger the change: 0755 & 077 is 055, so the mode becomes 0700,
  // while 0700 gives 0 and is left alone.
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) raiseFileError(errno, FileTarget::Folder);
}

// A test process's root goes when the process ends, so that runs do not pile up.
static void removeTestRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(testRoot(), ignored);
}

std::string privateRoot() {
  std::string test = testRoot();
  static std::once_flag cleanup;
  // privateRoot runs many times in a process, and call_once keeps the exit handler from being
  // registered again each time.
  if (!test.empty()) std::call_once(cleanup, [] { std::atexit(removeTestRoot); });
  std::string root = !test.empty() ? test : joinPath(envOr("XDG_CACHE_HOME", joinPath(homeFolder(), ".cache")), "qor");
  ensurePrivateFolder(root);
  return root;
}

std::string systemFolder() { return privateRoot(); }

std::string tempFolder() {
  std::string temp = joinPath(systemFolder(), "temp");
  ensurePrivateFolder(temp);
  return temp;
}

std::string configFolder() {
  std::string test = testRoot();
  std::string folder =
      !test.empty() ? joinPath(test, "config") : joinPath(envOr("XDG_CONFIG_HOME", joinPath(homeFolder(), ".config")), "qor");
  ensurePrivateFolder(folder);
  return folder;
}

std::string createWorkingFolder(const std::string& prefix) {
  // A prefix with a separator could lead out of the temporary folder. An empty one is fine: the
  // name is then just the six generated characters.
  if (!prefix.empty() && !isPlainName(prefix)) rt::raise(rt::err::BadFileName);
  std::string templ = joinPath(tempFolder(), prefix + "XXXXXX");
  // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) raiseFileError(errno, FileTarget::Folder);
  return buf.data();
}

}  // namespace sys
