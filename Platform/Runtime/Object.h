// Reference-counted objects and the late-bound call surface every public class has.
//
// An rt::Object is intrusively counted; the release of the last reference deletes
// it, which runs the class's terminate code (its destructor, which must not throw).
// Interfaces are abstract classes deriving virtually from rt::Object, their members
// declared in the slot order of the component's interface table.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rt {

class Variant;

// How a late-bound member is called.
enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

// Dispatch identifier of a member that is not found.
inline constexpr int32_t DISPID_UNKNOWN = -1;
// The default member ("value") of a class.
inline constexpr int32_t DISPID_VALUE = 0;
// The enumerator of a collection.
inline constexpr int32_t DISPID_NEWENUM = -4;

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void addRef() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Releases one reference; deletes the object when it was the last.
  void release() const noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t refCount() const noexcept { return refs_.load(); }

  // Late binding. The default finds nothing: a missing member raises 438.
  virtual int32_t idOfName(const std::string& name);
  // Calls a member by dispatch identifier. Arguments are in call order (not reversed);
  // a by-reference argument is a Variant holding a reference (Variant::byRef).
  virtual Variant invoke(int32_t dispid, InvokeKind kind, std::vector<Variant>& args);
  // The class name the runtime's TypeName gives.
  virtual std::string typeName() const { return "Object"; }

  // Counts this object among its library's live objects until it ends, so that the
  // library can answer whether it may be unloaded. Called by class factories.
  void countIn(std::atomic<int32_t>* liveObjects) noexcept {
    liveObjects->fetch_add(1);
    liveObjects_ = liveObjects;
  }

 protected:
  virtual ~Object() {
    if (liveObjects_) liveObjects_->fetch_sub(1);
  }

 private:
  mutable std::atomic<int32_t> refs_{0};
  std::atomic<int32_t>* liveObjects_ = nullptr;
};

// Intrusive smart pointer: holding a Ref is holding one reference.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  Ref(T* p) noexcept : p_(p) {
    if (p_) p_->addRef();
  }
  Ref(const Ref& o) noexcept : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.get())) {}
  ~Ref() { reset(); }

  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() noexcept {
    if (T* p = std::exchange(p_, nullptr)) p->release();
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool operator==(const Ref& o) const noexcept { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> make(A&&... a) {
  return Ref<T>(new T(std::forward<A>(a)...));
}

// Casts between interfaces of one object (QueryInterface); null when not supported.
template <class T, class U>
Ref<T> queryInterface(const Ref<U>& from) {
  return Ref<T>(dynamic_cast<T*>(from.get()));
}

}  // namespace rt
