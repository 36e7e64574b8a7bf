// The release process of the release bench: releases the page images it is
// given once, through the release entry with the local engine and the engine's
// pauses skipped, and ends. The bench starts it to take the peak memory of a
// whole process that releases (its libraries and the merge program's runs
// included) the way it takes img2pdf's.
// Usage: release_bench_run <pdf> <page image>...
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Platform/System/Clock.h"
#include "Platform/System/Folders.h"
#include "Platform/System/bench/PauseSkippingClock.h"
#include "Tools/QorDemo/bench/LocalRelease.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: release_bench_run <pdf> <page image>...\n");
    return 2;
  }
  try {
    sys::ScopedClock scoped(std::make_shared<qorbench::PauseSkippingClock>());
    qorbench::LocalRelease release(std::vector<std::string>(argv + 2, argv + argc), sys::tempFolder());
    release.run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "release_bench_run: the release of %s failed: %s\n", argv[1], e.what());
    return 1;
  }
  // The measure ends with the release, as a host that goes on with its work sees
  // it: the teardown of this process (every library's static objects, run at a
  // normal exit) is no part of a release.
  std::fflush(nullptr);
  ::_exit(0);
}
