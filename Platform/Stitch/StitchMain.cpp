// stitch.exe: takes no arguments; merges as the request in its current folder asks
// and answers there. The exit code repeats the answer's result.
#include <exception>

#include "Platform/Stitch/MergeHeap.h"
#include "Platform/Stitch/StitchProgram.h"
#include "Platform/System/FileSystem.h"

int main() {
  stitch::useLargePagesForHeap();
  try {
    return static_cast<int>(stitch::runStitch(sys::currentFolder()));
  } catch (const std::exception&) {
    return static_cast<int>(stitch::StitchResult::WriteFailed);
  }
}
