// qorsamplepages FOLDER: writes the sample pages into FOLDER. The build runs it into
// its share folder (share/samples beside bin/), where the tools and the demo find them.
#include <cstdio>

#include "Platform/Runtime/Error.h"
#include "Samples/SamplePages/SamplePages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qorsamplepages FOLDER\n");
    return 2;
  }
  try {
    samples::writeSamplePages(argv[1]);
    return 0;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "qorsamplepages: %s\n", e.description().c_str());
    return 1;
  }
}
