#include "Platform/Runtime/ConnectionPoint.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

struct Sink : Object {
  int calls = 0;
  void changed() { ++calls; }
};

TEST(ConnectionPointTest, DisconnectionLeavesAnEmptyEntryThatFiringPassesOver) {
  ConnectionPoint<Sink> cp;
  Ref<Sink> a = make<Sink>(), b = make<Sink>(), c = make<Sink>();
  EXPECT_EQ(cp.advise(a), 1u);
  EXPECT_EQ(cp.advise(b), 2u);
  EXPECT_EQ(cp.advise(c), 3u);
  cp.unadvise(2);

  auto entries = cp.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[1]);

  // Sinks after the empty entry still get the event.
  cp.fire([](Sink& s) { s.changed(); });
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->calls, 0);
  EXPECT_EQ(c->calls, 1);

  // The next connection takes the empty entry.
  EXPECT_EQ(cp.advise(b), 2u);
}

TEST(ConnectionPointTest, UnknownCookieIsRefused) {
  ConnectionPoint<Sink> cp;
  EXPECT_THROW(cp.unadvise(1), Error);
  cp.advise(make<Sink>());
  cp.unadvise(1);
  EXPECT_THROW(cp.unadvise(1), Error);
}

}  // namespace
}  // namespace rt
