/*
 * Keeps registered objects in one mutex-guarded map from cookie to object and owning apartment,
 * and gives them back out by cookie. Each entry holds a reference, so an object stays alive until
 * its cookie is revoked. Late-bound callers on other threads receive a proxy that forwards every
 * call to the owner.
 */
#include "Platform/Runtime/InterfaceTable.h"

#include <map>
#include <mutex>

#include "Platform/Runtime/Variant.h"

namespace rt {

namespace {

struct Entry {
  Ref<Object> object;
  std::shared_ptr<Apartment> owner;
};

std::mutex tableMutex;
std::map<uint32_t, Entry>& table() {
  static std::map<uint32_t, Entry> t;
  return t;
}
uint32_t nextCookie = 0x100;

// Forwards late-bound calls to an object of another thread.
class DispatchProxy : public Object {
 public:
  explicit DispatchProxy(Marshaled<Object> target) : target_(std::move(target)) {}

  int32_t idOfName(const std::string& name) override {
    return target_.call([&](Object& o) { return o.idOfName(name); });
  }
  Variant invoke(int32_t dispid, InvokeKind kind, std::vector<Variant>& args) override {
    // The arguments are captured by reference, which holds because the caller waits until the
    // owner has finished.
    return target_.call([&](Object& o) { return o.invoke(dispid, kind, args); });
  }
  std::string typeName() const override {
    return target_.call([](Object& o) { return o.typeName(); });
  }

 private:
  Marshaled<Object> target_;
};

}  // namespace

uint32_t InterfaceTable::registerInterface(const Ref<Object>& object) {
  if (!object) raise(err::ObjectNotSet);
  auto owner = Apartment::current();
  std::lock_guard lock(tableMutex);
  uint32_t cookie = nextCookie++;
  // On wraparound numbering restarts at 0x100, which keeps 0 from being handed out.
  if (nextCookie == 0) nextCookie = 0x100;
  table()[cookie] = Entry{object, std::move(owner)};
  return cookie;
}

void InterfaceTable::revokeInterface(uint32_t cookie) {
  // Declared outside the locked block so that the reference is released after the mutex is free.
  // Dropping the last one can run the object's terminate code, which may itself use this table.
  Entry removed;
  {
    std::lock_guard lock(tableMutex);
    auto it = table().find(cookie);
    if (it == table().end()) raise(err::InvalidCall);
    removed = std::move(it->second);
    table().erase(it);
  }
  // The table's reference goes back to the owner, like any marshaled reference.
  Marshaled<Object> release(std::move(removed.object), std::move(removed.owner));
}

std::pair<Ref<Object>, std::shared_ptr<Apartment>> InterfaceTable::lookup(uint32_t cookie) {
  std::lock_guard lock(tableMutex);
  auto it = table().find(cookie);
  if (it == table().end()) raise(err::InvalidCall);
  return {it->second.object, it->second.owner};
}

Ref<Object> InterfaceTable::getDispatch(uint32_t cookie) {
  Marshaled<Object> target = get<Object>(cookie);
  // The owner's own thread gets the registered object itself, with no proxy.
  if (target.owner()->isCurrent()) return lookup(cookie).first;
  return Ref<Object>(new DispatchProxy(std::move(target)));
}

}  // namespace rt
