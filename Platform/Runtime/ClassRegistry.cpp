#include "Platform/Runtime/ClassRegistry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Module.h"

namespace rt {
namespace {

// Holds an exclusive lock on the registry file while it is rewritten.
class FileLock {
 public:
  explicit FileLock(const std::string& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

void writeRegistry(const std::string& file, const std::vector<ClassEntry>& entries) {
  std::string tmp = file + ".new";
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (const ClassEntry& e : entries) out << e.progId << '\t' << e.library << '\t' << e.threading << '\n';
    if (!out) raise(err::PathFileAccess, "ClassRegistry");
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) raise(err::PathFileAccess, "ClassRegistry");
}

using GetClassObjectFn = int32_t (*)(const char*, ClassFactory**);

// Libraries loaded so far, by path; never unloaded.
GetClassObjectFn loadLibrary(const std::string& library) {
  static std::mutex lock;
  static std::map<std::string, GetClassObjectFn> loaded;
  std::lock_guard<std::mutex> hold(lock);
  auto it = loaded.find(library);
  if (it != loaded.end()) return it->second;
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  auto fn = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "QorDllGetClassObject"));
  loaded[library] = fn;
  return fn;
}

}  // namespace

std::string registryFilePath() {
  if (const char* p = std::getenv("QOR_REGISTRY_FILE"); p && *p) return p;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&registryFilePath), &info) && info.dli_fname) {
    std::string self = info.dli_fname;
    auto slash = self.rfind('/');
    if (slash != std::string::npos) return self.substr(0, slash) + "/../qor-registry.txt";
  }
  return "qor-registry.txt";
}

std::vector<ClassEntry> readRegistry(const std::string& file) {
  std::vector<ClassEntry> entries;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ClassEntry e;
    if (std::getline(fields, e.progId, '\t') && std::getline(fields, e.library, '\t')) {
      std::getline(fields, e.threading, '\t');
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

void registerClasses(const std::string& file, const std::vector<ClassEntry>& added) {
  FileLock hold(file + ".lock");
  std::vector<ClassEntry> entries = readRegistry(file);
  for (const ClassEntry& a : added) {
    bool replaced = false;
    for (ClassEntry& e : entries) {
      if (e.progId == a.progId) {
        e = a;
        replaced = true;
      }
    }
    if (!replaced) entries.push_back(a);
  }
  writeRegistry(file, entries);
}

void unregisterClasses(const std::string& file, const std::vector<std::string>& progIds) {
  FileLock hold(file + ".lock");
  std::vector<ClassEntry> entries = readRegistry(file);
  std::erase_if(entries, [&](const ClassEntry& e) {
    for (const std::string& p : progIds)
      if (p == e.progId) return true;
    return false;
  });
  writeRegistry(file, entries);
}

std::optional<ClassEntry> findClass(const std::string& progId) {
  for (ClassEntry& e : readRegistry(registryFilePath())) {
    if (e.progId == progId) return std::move(e);
  }
  return std::nullopt;
}

void CreateObjectFailed(const std::string&) { raise(err::CannotCreateObject); }

Ref<Object> CreateObject(const std::string& progId) {
  std::optional<ClassEntry> entry = findClass(progId);
  if (!entry) CreateObjectFailed(progId);
  GetClassObjectFn getClassObject = loadLibrary(entry->library);
  if (!getClassObject) CreateObjectFailed(progId);
  ClassFactory* raw = nullptr;
  if (getClassObject(progId.c_str(), &raw) != S_OK || !raw) CreateObjectFailed(progId);
  Ref<ClassFactory> factory(raw);
  raw->release();  // the entry point handed over one reference; the Ref holds its own
  Ref<Object> object = factory->createInstance(nullptr);
  if (!object) CreateObjectFailed(progId);
  return object;
}

Ref<Object> GlobalObject(const std::string& progId) {
  thread_local std::map<std::string, Ref<Object>> objects;
  Ref<Object>& slot = objects[progId];
  if (!slot) slot = CreateObject(progId);
  return slot;
}

}  // namespace rt
