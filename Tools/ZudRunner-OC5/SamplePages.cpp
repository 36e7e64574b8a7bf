// Writes the runner's own sample pages into a folder (the build's share folder):
// the files the import dialog offers when no other folder was chosen. The one place
// that decides what the sample pages are.
#include <cstdio>
#include <string>

#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zudrunner_samplepages <folder>\n");
    return 2;
  }
  try {
    const std::string folder = argv[1];
    sys::createFolders(folder);
    namespace s = folvex::samples;
    const s::Geometry page{480, 620, 72};
    sys::writeFile(sys::joinPath(folder, "page1.tif"), s::tiff(1, s::TiffCoding::Group4, page));
    sys::writeFile(sys::joinPath(folder, "page2.tif"), s::tiff(1, s::TiffCoding::Group4, page));
    sys::writeFile(sys::joinPath(folder, "page3.jpg"), s::jpeg(page, false));
    return 0;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "zudrunner_samplepages: %s\n", e.what());
    return 1;
  }
}
