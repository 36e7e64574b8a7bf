// The watching server's share of the user's inotify budget, which all of that
// user's programs draw on (often 128 instances): however many workflows it
// serves, it holds one instance for all their folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Folders.h"
#include "Platform/System/tests/TestSupport.h"

namespace folvex::hub {
namespace {

TEST(HubServerWatchTest, TheFoldersOfManyWorkflowsAreWatchedThroughOneInotifyInstance) {
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);
  sys::ScopedClock scoped(clock);
  sys::test::ScratchFolder hub("hub");
  HubServer server(hub.path);
  for (int i = 0; i < 140; ++i) createWorkflow(server.paths(), {"WF" + std::to_string(i)}, "test");

  const int before = sys::test::inotifyInstances();
  int most = before;
  server.run(
      [&] {
        most = std::max(most, sys::test::inotifyInstances());
        return clock->tickMs() >= 2000;
      },
      1000);
  EXPECT_EQ(most, before + 1);
  EXPECT_EQ(sys::test::inotifyInstances(), before);
}

}  // namespace
}  // namespace folvex::hub
