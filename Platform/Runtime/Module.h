// What a component library needs to be a class server: its class factory and the
// four entry points (register, unregister, get class object, can unload).
//
// A library lists its classes once:
//   QOR_MODULE_CLASSES({
//     rt::moduleClass<clsQORLog>("QorLib4.clsQORLog"),
//   })
// which defines the entry points for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Object.h"

namespace rt {

inline constexpr int32_t S_OK = 0;
inline constexpr int32_t S_FALSE = 1;
inline constexpr int32_t CLASS_E_NOAGGREGATION = static_cast<int32_t>(0x80040110u);
inline constexpr int32_t CLASS_E_CLASSNOTAVAILABLE = static_cast<int32_t>(0x80040111u);

// Makes the objects of one class.
class ClassFactory : public virtual Object {
 public:
  // A non-null outer asks for aggregation, which a class may refuse with
  // CLASS_E_NOAGGREGATION (raised as an rt::Error).
  virtual Ref<Object> createInstance(Object* outer = nullptr) = 0;
};

struct ModuleClass {
  std::string progId;
  std::string threading;
  std::function<Ref<Object>()> create;
  bool aggregatable = true;
};

template <class T>
ModuleClass moduleClass(std::string progId, std::string threading = "Apartment", bool aggregatable = true) {
  return ModuleClass{std::move(progId), std::move(threading), [] { return Ref<Object>(make<T>()); },
                     aggregatable};
}

// The shared implementation of the entry points; each library passes its own class
// list and live-object counter.
int32_t moduleRegister(const std::vector<ModuleClass>& classes, const char* registryFile, const char* library);
int32_t moduleUnregister(const std::vector<ModuleClass>& classes, const char* registryFile);
int32_t moduleGetClassObject(const std::vector<ModuleClass>& classes, std::atomic<int32_t>& liveObjects,
                             const char* progId, ClassFactory** factory);

}  // namespace rt

#define QOR_MODULE_CLASSES(...)                                                                  \
  namespace {                                                                                    \
  const std::vector<rt::ModuleClass>& qorModuleClasses() {                                       \
    static const std::vector<rt::ModuleClass> classes = __VA_ARGS__;                             \
    return classes;                                                                              \
  }                                                                                              \
  std::atomic<int32_t> qorLiveObjects{0};                                                        \
  }                                                                                              \
  extern "C" __attribute__((visibility("default"))) int32_t QorDllRegisterServer(               \
      const char* registryFile, const char* library) {                                           \
    return rt::moduleRegister(qorModuleClasses(), registryFile, library);                        \
  }                                                                                              \
  extern "C" __attribute__((visibility("default"))) int32_t QorDllUnregisterServer(             \
      const char* registryFile) {                                                                \
    return rt::moduleUnregister(qorModuleClasses(), registryFile);                               \
  }                                                                                              \
  extern "C" __attribute__((visibility("default"))) int32_t QorDllGetClassObject(               \
      const char* progId, rt::ClassFactory** factory) {                                          \
    return rt::moduleGetClassObject(qorModuleClasses(), qorLiveObjects, progId, factory);        \
  }                                                                                              \
  extern "C" __attribute__((visibility("default"))) int32_t QorDllCanUnloadNow() {              \
    return qorLiveObjects.load() == 0 ? rt::S_OK : rt::S_FALSE;                                  \
  }
