#include "Platform/Runtime/Module.h"

#include "Platform/Runtime/Error.h"

namespace rt {
namespace {

class Factory : public ClassFactory {
 public:
  Factory(const ModuleClass& cls, std::atomic<int32_t>& liveObjects) : cls_(cls), liveObjects_(liveObjects) {}

  Ref<Object> createInstance(Object* outer) override {
    if (outer && !cls_.aggregatable)
      throw Error(CLASS_E_NOAGGREGATION, cls_.progId, "Class does not support aggregation");
    Ref<Object> object = cls_.create();
    object->countIn(&liveObjects_);
    return object;
  }

 private:
  const ModuleClass& cls_;
  std::atomic<int32_t>& liveObjects_;
};

}  // namespace

int32_t moduleRegister(const std::vector<ModuleClass>& classes, const char* registryFile, const char* library) {
  std::vector<ClassEntry> entries;
  for (const ModuleClass& c : classes) entries.push_back({c.progId, library, c.threading});
  try {
    registerClasses(registryFile, entries);
  } catch (const Error& e) {
    return e.number();
  }
  return S_OK;
}

int32_t moduleUnregister(const std::vector<ModuleClass>& classes, const char* registryFile) {
  std::vector<std::string> ids;
  for (const ModuleClass& c : classes) ids.push_back(c.progId);
  try {
    unregisterClasses(registryFile, ids);
  } catch (const Error& e) {
    return e.number();
  }
  return S_OK;
}

int32_t moduleGetClassObject(const std::vector<ModuleClass>& classes, std::atomic<int32_t>& liveObjects,
                             const char* progId, ClassFactory** factory) {
  *factory = nullptr;
  for (const ModuleClass& c : classes) {
    if (c.progId == progId) {
      *factory = new Factory(c, liveObjects);
      (*factory)->addRef();
      return S_OK;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace rt
