#include "Platform/Runtime/InterfaceTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/Runtime/Thread.h"
#include "Platform/Runtime/Variant.h"

namespace rt {

namespace {

// A sink that records on which thread its calls and its end ran.
class Sink : public Object {
 public:
  explicit Sink(std::atomic<std::thread::id>* endedOn) : endedOn_(endedOn) {}
  ~Sink() override { *endedOn_ = std::this_thread::get_id(); }
  int32_t idOfName(const std::string& name) override { return name == "Changed" ? 7 : DISPID_UNKNOWN; }
  Variant invoke(int32_t dispid, InvokeKind, std::vector<Variant>& args) override {
    calledOn = std::this_thread::get_id();
    ++calls;
    if (dispid != 7) raise(err::NoSuchMember);
    return Variant(static_cast<int32_t>(args.size()));
  }
  std::thread::id calledOn;
  int calls = 0;

 private:
  std::atomic<std::thread::id>* endedOn_;
};

}  // namespace

// An event thread calls a sink of the client's thread: the call waits until the
// client pumps, runs on the client's thread, and its result and errors come back.
TEST(InterfaceTableTest, CallsReachTheOwnerOnlyWhileItPumps) {
  std::atomic<std::thread::id> endedOn;
  Ref<Sink> sink(new Sink(&endedOn));
  uint32_t cookie = InterfaceTable::registerInterface(sink);
  std::atomic<int> result{-1};
  std::atomic<bool> failed{false};

  Thread events([&] {
    Ref<Object> proxy = InterfaceTable::getDispatch(cookie);
    std::vector<Variant> args{Variant(std::string("wf")), Variant(int32_t(2))};
    result = proxy->invoke(proxy->idOfName("Changed"), InvokeKind::Method, args).asLong();
    try {
      proxy->invoke(99, InvokeKind::Method, args);
    } catch (const Error& e) {
      failed = e.number() == err::NoSuchMember;
    }
  });
  // The client does not pump: the call stays queued.
  while (Apartment::current()->pendingCount() == 0) std::this_thread::yield();
  EXPECT_EQ(sink->calls, 0);
  events.join();  // the join pumps, so the queued calls run now
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(failed);
  EXPECT_EQ(sink->calledOn, std::this_thread::get_id());

  InterfaceTable::revokeInterface(cookie);
  sink.reset();
  DoEvents();  // the event thread's reference comes back through the queue
  EXPECT_EQ(endedOn.load(), std::this_thread::get_id());
}

TEST(InterfaceTableTest, LastReferenceIsReleasedOnTheOwnersThread) {
  std::atomic<std::thread::id> endedOn;
  uint32_t cookie = InterfaceTable::registerInterface(Ref<Object>(new Sink(&endedOn)));
  Thread other([&] {
    Marshaled<Sink> held = InterfaceTable::get<Sink>(cookie);
    InterfaceTable::revokeInterface(cookie);
    EXPECT_EQ(held.call([](Sink& s) { return s.calls; }), 0);
  });
  other.join();
  DoEvents();
  EXPECT_EQ(endedOn.load(), std::this_thread::get_id());
}

TEST(InterfaceTableTest, UnknownCookiesAndWrongTypesAreRefused) {
  try {
    InterfaceTable::get(12345);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::InvalidCall);
  }
  std::atomic<std::thread::id> endedOn;
  uint32_t cookie = InterfaceTable::registerInterface(Ref<Object>(new Sink(&endedOn)));
  struct Other : Object {};
  try {
    InterfaceTable::get<Other>(cookie);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
  InterfaceTable::revokeInterface(cookie);
}

}  // namespace rt
