// libFuzzer target for what the hub server reads from files others write: a job
// ticket, the files of a watched folder (their names grouped into drops, the end
// markers, the page numbers), a workflow's settings file and a workflow's state
// table. The first input byte chooses the reader, the rest is the file:
//   0  the bytes of a job ticket
//   1  a watched folder: one file a line, "name<TAB>content"
//   2  a workflow's Workflow.ini
//   3  a workflow's state table (WORKFLOWS/<wf>_STATE.DBF)
//   4  a workflow's queue table: the .DBF length (4 bytes, little-endian), its
//      bytes, then its .CDX (none when empty)
// Every failure must be an rt::Error; a crash, a sanitizer report or a hang is a
// find. With QOR_FUZZ_SEED_DIR set, the target first writes seeds of each kind.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/FolvexCapture/HubDrop.h"
#include "Platform/FolvexCapture/HubPaths.h"
#include "Platform/FolvexCapture/HubQueue.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/Runtime/Error.h"

namespace fs = std::filesystem;
namespace hub = folvex::hub;

namespace {

constexpr size_t kMaxFiles = 32;

// A private folder for the files of one input, removed at exit.
const std::string& scratch() {
  static const std::string* dir = [] {
    std::string pattern = (fs::temp_directory_path() / "hub-fuzz-XXXXXX").string();
    auto* made = new std::string(::mkdtemp(pattern.data()));
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratch(), ec);
    });
    return made;
  }();
  return *dir;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An empty folder below the scratch folder.
std::string freshFolder(const std::string& name) {
  const std::string path = scratch() + "/" + name;
  std::error_code ec;
  fs::remove_all(path, ec);
  fs::create_directories(path);
  return path;
}

template <class F>
void step(F&& f) {
  try {
    f();
  } catch (const rt::Error&) {
  }
}

void fuzzTicket(std::string_view in) {
  const std::string path = freshFolder("ticket") + "/D.tif.job";
  writeFile(path, in);
  hub::readTicket(path);
}

void fuzzWatchedFolder(std::string_view in) {
  const std::string folder = freshFolder("in");
  size_t files = 0;
  while (!in.empty() && files < kMaxFiles) {
    const size_t end = in.find('\n');
    const std::string_view line = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    const size_t tab = line.find('\t');
    const std::string_view name = line.substr(0, tab);
    if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
      continue;
    writeFile(folder + "/" + std::string(name), tab == std::string_view::npos ? "" : line.substr(tab + 1));
    ++files;
  }
  for (const hub::Drop& drop : hub::completeDrops(folder)) {
    step([&] { hub::dropPages(drop); });
    step([&] { hub::readTicket(drop.ticket); });
  }
}

void fuzzSettings(std::string_view in) {
  const hub::HubPaths paths(freshFolder("hub"));
  fs::create_directories(paths.workflowFolder("WF"));
  writeFile(paths.workflowSettings("WF"), in);
  hub::workflowFolders(paths, "WF");
}

void fuzzStateTable(std::string_view in) {
  const hub::HubPaths paths(freshFolder("hub"));
  fs::create_directories(paths.workflowFolder("WF"));
  writeFile(paths.queueTable("WF"), "");
  writeFile(paths.stateTable("WF"), in);
  hub::activeWorkflows(paths);
}

void fuzzQueueTable(std::string_view in) {
  if (in.size() < 4) return;
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t dbfLen = std::min<size_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24), in.size() - 4);
  const hub::HubPaths paths(freshFolder("hub"));
  fs::create_directories(paths.workflowFolder("WF"));
  writeFile(paths.queueTable("WF"), in.substr(4, dbfLen));
  if (in.size() > 4 + dbfLen) {
    const std::string cdx = paths.queueTable("WF").substr(0, paths.queueTable("WF").size() - 4) + ".CDX";
    writeFile(cdx, in.substr(4 + dbfLen));
  }
  step([&] { hub::queueHolds(paths, "WF", "INV"); });
  step([&] { hub::documentsOfStation(paths, "WF", "STATION"); });
}

// The bytes of a file the server wrote.
std::string bytesOf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seedDir = std::getenv("QOR_FUZZ_SEED_DIR");
  if (!seedDir) return 0;
  const std::string dir = seedDir;
  writeFile(dir + "/ticket", std::string(1, '\0') +
                                 "[Metadata]\r\nTitle=Invoice 4242\r\nSubject = \"Quarter\"\r\nAuthor=A. Clerk\r\n"
                                 "Keywords=invoice;paid\r\nOutputFolder=C:\\OUT\r\n[Other]\r\nTitle=no\r\n");
  writeFile(dir + "/folder", std::string(1, '\1') +
                                 "INV.tif.job\t[Metadata]\nTitle=T\n"
                                 "INV_00001.tif\tpage\nINV_00003.TIF\tpage\nINV_3.tif\tagain\n"
                                 "INV.tif.end\tEND FILE\r\nOTHER.pdf.end\tEND\nOTHER_1.pdf\t\n");
  writeFile(dir + "/settings", std::string(1, '\2') + "[Folders]\nWatched=IN2\nOutput=/tmp/OUT\n");
  // A state table as the server writes it.
  try {
    const hub::HubPaths paths(freshFolder("seed"));
    hub::createHubTree(paths);
    hub::createWorkflow(paths, {"WF"}, "seed");
    writeFile(dir + "/state", std::string(1, '\3') + bytesOf(paths.stateTable("WF")));
    hub::enqueueDocument(paths, {"WF", "INV", "INV.tif.job", "IN", "DOCS/INV", "PC", "STATION"});
    const std::string dbf = bytesOf(paths.queueTable("WF"));
    std::string length(4, '\0');
    for (int i = 0; i < 4; ++i) length[i] = static_cast<char>((dbf.size() >> (8 * i)) & 0xFF);
    writeFile(dir + "/queue", std::string(1, '\4') + length + dbf +
                                  bytesOf(paths.queueTable("WF").substr(0, paths.queueTable("WF").size() - 4) + ".CDX"));
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "hub_input_fuzz: seeds: %s\n", e.description().c_str());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 5) {
      case 0: fuzzTicket(in); break;
      case 1: fuzzWatchedFolder(in); break;
      case 2: fuzzSettings(in); break;
      case 3: fuzzStateTable(in); break;
      default: fuzzQueueTable(in); break;
    }
  } catch (const rt::Error&) {
    // Refusing damaged input is the expected outcome.
  }
  return 0;
}
