#include "Platform/XBase/bench/BenchTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/XBase/Fixture.h"

namespace xbbench {

const std::string& folder() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "xbase-bench-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  return dir;
}

void removeFolder() {
  std::error_code ec;
  std::filesystem::remove_all(folder(), ec);
}

std::vector<std::string> rowValues(int i) {
  if (i % 10 == 9) return {};
  const std::string n = std::to_string((i * 7919) % kRows);
  return {"DOC" + n, "user", "WF" + std::to_string(i % 7), "PC" + std::to_string(i % 13), "45000.5", "",
          std::to_string(45000 + (i * 7919) % kRows) + ".125", "255", ""};
}

double ownPeakMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

namespace {

const std::string& masterTable() {
  static const std::string path = [] {
    xb::TableFixture f({{"DOCNAME", 'C', 240}, {"SUBMITTER", 'C', 32}, {"WORKFLOW", 'C', 240}, {"MACHINE", 'C', 17},
                        {"START", 'N', 19, 8}, {"FINISH", 'N', 19, 8}, {"SUBMITTED", 'N', 19, 8}, {"STATUS", 'N', 5},
                        {"ERRORS", 'C', 240}});
    for (int i = 0; i < kRows; ++i) f.row(rowValues(i));
    f.tag("SUBMITTAG", "SUBMITTED", "SUBMITTED > 0").tag("DOCTAG", "DOCNAME").tag("WFTAG", "WORKFLOW");
    const std::string p = folder() + "/ActiveDoc.DBF";
    f.write(p);
    return p;
  }();
  return path;
}

}  // namespace

std::string indexOf(const std::string& path) {
  return std::filesystem::path(path).replace_extension(".CDX").string();
}

std::string freshTable(const std::string& name) {
  const std::string& master = masterTable();
  const std::string path = folder() + "/" + name + ".DBF";
  std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(indexOf(master), indexOf(path), std::filesystem::copy_options::overwrite_existing);
  return path;
}

}  // namespace xbbench
