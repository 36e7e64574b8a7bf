#include "Platform/XBase/bench/BenchTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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

std::string freshTable(const std::string& name) {
  const std::string& master = masterTable();
  const std::string path = folder() + "/" + name + ".DBF";
  std::filesystem::copy_file(master, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(folder() + "/ActiveDoc.CDX", folder() + "/" + name + ".CDX",
                             std::filesystem::copy_options::overwrite_existing);
  return path;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& r : runs)
    if (r.iterations > 0) seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  for (const auto& [name, reference] : pairs_) {
    const auto a = seconds_.find(name), b = seconds_.find(reference);
    if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) continue;
    std::printf("ratio %-28s / %-28s = %.2f\n", name.c_str(), reference.c_str(), a->second / b->second);
  }
}

}  // namespace xbbench
